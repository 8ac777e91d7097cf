#pragma once
// What the dBase import tests share: a session whose program folder has the empty templates, the
// source file written by python3-dbf, and the import window driven as a librarian does.

#include "TransferSupport.h"

#include "app/Hlavni.h"
#include "maintenance/ImportDatabaze.h"
#include "platform/data/TableSchema.h"

#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace importtest {

using namespace transfertest;
namespace fs = std::filesystem;

inline constexpr const char* kTitle = "Import databáze";
inline constexpr const char* kQuestion = "Importem databáze se smažou všechny původní záznamy databáze.\nChcete přesto pokračovat?";

inline fs::path SchemaFolder()
{
    return fs::path(std::getenv("LENDAR_SOURCE_DIR")) / "install" / "tables";
}

class ImportTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!HavePythonModule("dbf"))
            GTEST_SKIP() << "python3-dbf is not installed";
        // The empty templates, as the installation lays them out.
        fs::create_directories(folder_ / "Empty");
        for (const auto& entry : fs::directory_iterator(SchemaFolder()))
            if (entry.path().extension() == ".schema") {
                const data::TableSchema schema = data::ReadSchemaFile(entry.path());
                data::WriteTableFile(folder_ / "Empty" / schema.fileName, schema);
            }
        source_ = (folder_ / "zdroj.dbf").string();
    }

    void Start()
    {
        StartProgram();
        Form1->Edit13.SetText(folder_.string());
    }

    // Writes the source file with python3-dbf: `fields` in its notation, rows as Python tuples.
    void MakeDbf(const std::string& fields, const std::vector<std::string>& rows, const std::string& codepage = "cp852",
                 const std::vector<int>& deleted = {}, const std::string& path = "")
    {
        std::string script = "import dbf, sys\nt = dbf.Table(sys.argv[1], '" + fields + "', dbf_type='db3', codepage='" +
                             codepage + "')\nt.open(dbf.READ_WRITE)\n";
        for (const std::string& row : rows)
            script += "t.append(" + row + ")\n";
        for (const int index : deleted)
            script += "dbf.delete(t[" + std::to_string(index) + "])\n";
        script += "t.close()\n";
        const std::string file = (folder_ / "make.py").string();
        WriteBytes(file, script);
        std::string output;
        ASSERT_EQ(RunCommand("/usr/bin/python3 " + file + " '" + (path.empty() ? source_ : path) + "'", &output), 0) << output;
    }

    // Opens the window from the main window's handler, chooses, presses OK and answers Yes.
    void Import(int item, const std::string& path, bool backup = false)
    {
        dialogs_->ExpectModal(*frmImport, std::function<void(TfrmImport&)>([&](TfrmImport& window) {
                                  window.ComboBox1.SetItemIndex(item);
                                  window.Edit1.SetText(path);
                                  window.CheckBox1.SetChecked(backup);
                                  QTest::mouseClick(&window.Button3, Qt::LeftButton);
                                  RunUntil([&] { return !window.Importing(); });
                              }),
                              ui::mrCancel);
        Form1->Importdatabze1Click(nullptr);
    }

    void ExpectQuestion(int answer = ui::IDYES) { dialogs_->Expect(kQuestion, kTitle, answer); }
    void ExpectDone() { dialogs_->Expect("Import databáze byl úspěšně dokončen.", kTitle); }

    std::string source_;
};

inline constexpr const char* kReaderFields = "Jmeno C(60); Trida C(10); Kategorie C(40); Poznamka C(80); Stav C(15)";

} // namespace importtest
