/*
 * Makes random Czech book titles for the bench. BookTitle draws a number from 0 to 99 that chooses
 * one of eight title shapes, each built from the fixed word tables through Pick. Adjectives are
 * bent to their noun's gender by Agreeing, and the finished title gets an upper-case first letter.
 * Every draw comes from the caller's generator, so the same seed gives the same titles in the same
 * order.
 */
#include "BookTitles.h"

#include "platform/sys/CzechText.h"

#include <array>
#include <string_view>

namespace bench {
namespace {

// A noun and the ending its adjectives take: 'm' -ý, 'f' -á, 'n' and 'p' (plural) -é.
struct Noun {
    const char* word;
    // Agreeing keeps the adjective for 'm', turns a final -ý into -á for 'f', and into -é for any
    // other letter.
    char gender;
};

// Pick draws each noun with equal chance, one in 52, so masculine and feminine nouns each come up
// in 16 of 52 draws, neuter in 12 and plural in 8.
constexpr std::array kNouns{
    Noun{"les", 'm'},         Noun{"hrad", 'm'},        Noun{"ostrov", 'm'},       Noun{"poklad", 'm'},
    Noun{"kamarád", 'm'},     Noun{"drak", 'm'},        Noun{"rytíř", 'm'},        Noun{"deník", 'm'},
    Noun{"příběh", 'm'},      Noun{"mlýn", 'm'},        Noun{"svět", 'm'},         Noun{"kouzelník", 'm'},
    Noun{"pes", 'm'},         Noun{"kocour", 'm'},      Noun{"vlak", 'm'},         Noun{"čaroděj", 'm'},
    Noun{"cesta", 'f'},       Noun{"řeka", 'f'},        Noun{"zahrada", 'f'},      Noun{"škola", 'f'},
    Noun{"babička", 'f'},     Noun{"kniha", 'f'},       Noun{"hvězda", 'f'},       Noun{"noc", 'f'},
    Noun{"pohádka", 'f'},     Noun{"princezna", 'f'},   Noun{"loď", 'f'},          Noun{"země", 'f'},
    Noun{"jeskyně", 'f'},     Noun{"studánka", 'f'},    Noun{"liška", 'f'},        Noun{"žirafa", 'f'},
    Noun{"léto", 'n'},        Noun{"dobrodružství", 'n'}, Noun{"jezero", 'n'},     Noun{"město", 'n'},
    Noun{"tajemství", 'n'},   Noun{"údolí", 'n'},       Noun{"království", 'n'},   Noun{"zvíře", 'n'},
    Noun{"srdce", 'n'},       Noun{"kouzlo", 'n'},      Noun{"štěstí", 'n'},       Noun{"dětství", 'n'},
    Noun{"pověsti", 'p'},     Noun{"prázdniny", 'p'},   Noun{"pohádky", 'p'},      Noun{"povídky", 'p'},
    Noun{"hory", 'p'},        Noun{"cesty", 'p'},       Noun{"příhody", 'p'},      Noun{"stopy", 'p'},
};

// In the masculine form; hard ones end in -ý, soft ones in -í (the same for every gender).
constexpr std::array kAdjectives{"malý",   "velký",     "starý",    "zlatý",   "tajemný", "modrý",   "bílý",
                                 "černý",  "ztracený",  "poslední", "kouzelný", "veselý", "statečný", "tichý",
                                 "zelený", "jarní",     "letní",    "zimní",   "lesní",   "český",   "moravský",
                                 "dlouhý", "divoký",    "první",    "šťastný", "zázračný"};

// Where something is from.
constexpr std::array kOrigins{"z Kocourkova", "z Prahy", "ze Šumavy", "z Krkonoš", "z Vysočiny", "z Beskyd",
                              "z pralesa",    "z hor",   "ze staré Prahy", "z Podkrkonoší", "z Orlických hor",
                              "z naší ulice", "ze zámku"};

// Where something is.
constexpr std::array kPlaces{"u rybníka", "nad řekou", "pod horami", "za devatero horami", "v lese", "na Sázavě",
                             "pod Sněžkou", "u moře", "na konci světa", "ve věži"};

// Series shelved by volume number.
constexpr std::array kSeries{"Záhady Modré zátoky", "Kroniky Zlatého lesa", "Detektiv Kulička",
                             "Pětka z Ořechovky", "Příběhy strýčka Šimona", "Dobrodružství kocoura Vavřince",
                             "Velká encyklopedie zvířat", "Letopisy Bílé skály"};

template <typename Array>
const auto& Pick(std::mt19937& random, const Array& items)
{
    // The bounds are inclusive, so every index from 0 to size-1 can come up. An empty table would
    // make size-1 wrap around, but every table here has entries.
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)];
}

// The adjective in the form the noun takes.
std::string Agreeing(std::string_view adjective, char gender)
{
    // "ý" is two bytes in UTF-8, so the cut below drops both of them. Example: "zlatý" for 'f'
    // becomes "zlat" plus "á", giving "zlatá". A soft adjective such as "jarní" does not end in
    // "ý" and is returned unchanged.
    constexpr std::string_view hard = "ý";
    if (gender == 'm' || !adjective.ends_with(hard))
        return std::string(adjective);
    std::string word(adjective.substr(0, adjective.size() - hard.size()));
    word += gender == 'f' ? "á" : "é";
    return word;
}

std::string AdjectiveNoun(std::mt19937& random)
{
    const char* adjective = Pick(random, kAdjectives);
    const Noun& noun = Pick(random, kNouns);
    return Agreeing(adjective, noun.gender) + " " + noun.word;
}

// The first letter in upper case (a Czech letter takes one or two bytes).
std::string Capitalised(std::string_view title)
{
    if (title.empty())
        return {};
    // A lead byte below 0x80 is ASCII and one byte long; any other is taken as a two-byte letter,
    // which holds for the Czech letters in the tables. For example, "čaroděj" has both bytes of
    // "č" upper-cased, giving "Čaroděj".
    const std::size_t length = static_cast<unsigned char>(title.front()) < 0x80 ? 1 : 2;
    std::string result = sys::UpperCzech(title.substr(0, length));
    result += title.substr(length);
    return result;
}

} // namespace

std::string BookTitle(std::mt19937& random)
{
    // The thresholds set the shares: 24 adjective-noun, 12 with a place, 14 two nouns, 14 noun
    // with an origin, 8 two adjective-nouns, 12 series, 8 noun with a place and 8 a single noun.
    const int shape = std::uniform_int_distribution<int>(0, 99)(random);
    std::string title;
    if (shape < 24) {
        title = AdjectiveNoun(random); // "Tajemný ostrov"
    } else if (shape < 36) {
        title = AdjectiveNoun(random) + " " + Pick(random, kPlaces); // "Tichý mlýn u rybníka"
    } else if (shape < 50) {
        // The first noun is stored before the second is drawn because the operands of one +
        // expression may be evaluated in either order; this keeps seeded output the same
        // everywhere.
        const std::string first = Pick(random, kNouns).word;
        title = first + " a " + Pick(random, kNouns).word; // "Drak a princezna"
    } else if (shape < 64) {
        title = std::string(Pick(random, kNouns).word) + " " + Pick(random, kOrigins); // "Pohádky z Krkonoš"
    } else if (shape < 72) {
        // Drawn first for the same reason, so the left half always uses the earlier draws.
        const std::string first = AdjectiveNoun(random);
        title = first + " a " + AdjectiveNoun(random); // "Malý drak a statečná princezna"
    } else if (shape < 84) {
        // For the series shape, 72 to 77 gives a bare number such as "Detektiv Kulička 5", and 78
        // to 83 gives "Detektiv Kulička – 5. díl".
        const int volume = std::uniform_int_distribution<int>(1, 12)(random);
        title = Pick(random, kSeries);
        title += shape < 78 ? " " + std::to_string(volume) : " – " + std::to_string(volume) + ". díl";
    } else if (shape < 92) {
        title = std::string(Pick(random, kNouns).word) + " " + Pick(random, kPlaces); // "Hrad nad řekou"
    } else {
        title = Pick(random, kNouns).word; // "Prázdniny"
    }
    return Capitalised(title);
}

} // namespace bench
