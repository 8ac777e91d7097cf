#include "platform/ui/Application.h"

#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <cstdio>
#include <stdexcept>

namespace ui {

TApplication Application;

namespace {
// Null when no application exists or the active window is not a TForm, so the message box then has
// no owner.
const TForm* ActiveForm()
{
    if (QApplication::instance() == nullptr)
        return nullptr;
    return dynamic_cast<const TForm*>(QApplication::activeWindow());
}
} // namespace

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags)
{
    detail::Parent(nullptr);
    return Dialogs().MessageBox({text, caption, flags, ActiveForm()});
}

bool TApplication::LoadQtTranslation()
{
    detail::Parent(nullptr);
    // One translator for the whole run, parented to the application so it ends with it.
    static QPointer<QTranslator> translator;
    // A later call after a success loads nothing again; the QPointer turns null once the
    // application deletes the translator, so a new application gets a fresh one.
    if (translator)
        return true;
    auto* loaded = new QTranslator(QApplication::instance());
    if (!loaded->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Nothing stays installed after a failed load, so a later call tries again.
        delete loaded;
        return false;
    }
    QApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

void TApplication::HelpJump(const std::string& topic)
{
    detail::Parent(nullptr);
    Dialogs().ShowHelp(HelpFile, topic);
}

void TApplication::Run()
{
    detail::Parent(nullptr);
    // Terminate called before Run keeps the loop from starting at all.
    if (terminated_)
        return;
    // Closing the last window does not end the loop; only Terminate does.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    if (QApplication::instance() != nullptr)
        QApplication::quit();
}

void TApplication::ProcessMessages()
{
    if (QApplication::instance() != nullptr)
        QApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleException(const std::exception& error)
{
    try {
        // A set OnException replaces the message box entirely.
        if (OnException) {
            OnException(error);
            return;
        }
        MessageBox(error.what(), Title, MB_OK | MB_ICONERROR);
    } catch (const std::exception& inner) {
        // The error display itself failed: nothing is left to show it with.
        std::fprintf(stderr, "%s\n%s\n", error.what(), inner.what());
    } catch (...) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

bool TApplication::RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        // An exception of any other type is shown as one with an empty message.
        HandleException(std::runtime_error(""));
    }
    return false;
}

void TApplication::Reset()
{
    // Clearing OnException as well sends errors back to the default message box.
    terminated_ = false;
    Title.clear();
    MainForm = nullptr;
    HelpFile.clear();
    OnException = nullptr;
}

} // namespace ui
