/*
 * Turns a match into a text of labelled lines and back, refusing what the format does not allow.
 * Reading goes from the file's bytes through the check of the first line to Read, which takes the
 * lines in a fixed order from one TReader; the reader holds the position and line number, so a
 * failure can name its line. Writing builds the same lines in the same order and then runs the
 * result through the reading half, so a change to one half needs the same change in the other.
 * Failures are thrown as EMatchFileError with a kind, a line, a message and its arguments, and no
 * partial match is returned.
 */
#include "records/matchfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The messages, each a whole line: the file's name is %1, the line %2.
const char* const Missing = QT_TRANSLATE_NOOP("TMatchFile", "Súbor „%1“ neexistuje.");
// QT_TRANSLATE_NOOP marks the text for translation but leaves it as it is, so the exceptions carry
// the source text and its arguments apart.
const char* const NoRight =
    QT_TRANSLATE_NOOP("TMatchFile", "Súbor „%1“ sa nedá čítať: nemáte naň právo.");
// Here %2 is the system's error text, not a line: the file failed as a whole.
const char* const CannotOpen = QT_TRANSLATE_NOOP("TMatchFile", "Súbor „%1“ sa nedá prečítať: %2.");
const char* const NotAFile = QT_TRANSLATE_NOOP(
    "TMatchFile", "„%1“ nie je obyčajný súbor, ale priečinok, zariadenie alebo rúra.");
const char* const TooLarge =
    QT_TRANSLATE_NOOP("TMatchFile", "Súbor „%1“ je na zápas priveľký: má viac ako %2 MB.");
const char* const NotAMatch =
    QT_TRANSLATE_NOOP("TMatchFile", "Súbor „%1“ nie je zápas hry Tarvelo.");
// Here %2 is the version found in the file and %3 the one this program reads.
const char* const NewerVersion =
    QT_TRANSLATE_NOOP("TMatchFile", "Súbor „%1“ zapísala novšia verzia hry Tarvelo (formát "
                                    "%2); táto verzia číta formát %3.");
const char* const Truncated =
    QT_TRANSLATE_NOOP("TMatchFile", "Súbor „%1“ je neúplný: končí riadkom %2, chýba riadok „%3“.");
const char* const Expected = QT_TRANSLATE_NOOP(
    "TMatchFile", "Súbor „%1“ je poškodený na riadku %2: má tam byť riadok „%3“.");
const char* const LineTooLong = QT_TRANSLATE_NOOP(
    "TMatchFile", "Súbor „%1“ je poškodený na riadku %2: riadok je dlhší ako %3 bajtov.");
const char* const ControlCharacter = QT_TRANSLATE_NOOP(
    "TMatchFile",
    "Súbor „%1“ je poškodený na riadku %2: riadok obsahuje riadiaci znak alebo bajt NUL.");
const char* const NotUtf8 = QT_TRANSLATE_NOOP(
    "TMatchFile", "Súbor „%1“ je poškodený na riadku %2: text nie je v kódovaní UTF-8.");
const char* const Unreadable = QT_TRANSLATE_NOOP(
    "TMatchFile", "Súbor „%1“ je poškodený na riadku %2: hodnota „%3“ sa nedá prečítať.");
const char* const OutOfBounds = QT_TRANSLATE_NOOP(
    "TMatchFile", "Súbor „%1“ je poškodený na riadku %2: %3 je %4, mimo medzí %5 až %6.");
const char* const TextTooLong = QT_TRANSLATE_NOOP(
    "TMatchFile", "Súbor „%1“ je poškodený na riadku %2: %3 má viac ako %4 bajtov.");
const char* const BoardRow = QT_TRANSLATE_NOOP(
    "TMatchFile",
    "Súbor „%1“ je poškodený na riadku %2: riadok dosky musí mať päť číslic od 0 do 7.");
const char* const BoardImpossible = QT_TRANSLATE_NOOP(
    "TMatchFile", "Súbor „%1“ je poškodený na riadku %2: takú dosku hra mať nemôže (kameň nad "
                  "prázdnym políčkom alebo trojica, ktorá mala zmiznúť).");
const char* const MoveForm = QT_TRANSLATE_NOOP(
    "TMatchFile", "Súbor „%1“ je poškodený na riadku %2: ťah nemá tvar „move N: player P slot S "
                  "stone K points B runs R time T next X random G“.");
const char* const MoveNumber =
    QT_TRANSLATE_NOOP("TMatchFile", "Súbor „%1“ je poškodený na riadku %2: má tam byť ťah %3.");
const char* const AfterEnd = QT_TRANSLATE_NOOP(
    "TMatchFile", "Súbor „%1“ je poškodený na riadku %2: za riadkom „end“ už nič nesmie byť.");
// Takes no arguments, since the writer knows no file name.
const char* const CannotSave =
    QT_TRANSLATE_NOOP("TMatchFile", "Zápas sa nedá uložiť do súboru: je priveľký alebo má "
                                    "hodnotu, akú hra nemôže mať.");

// About 31 years. Its 13 digits stay well below the 18 that Number64 can take in.
constexpr std::int64_t MaxMoveMilliseconds = 1'000'000'000'000;
// 9999-12-31T23:59:59.999Z, the last moment the file's dates can name.
constexpr std::int64_t LastMoment = 253'402'300'799'999;
// Both limits count bytes, not characters, and apply to what messages quote.
constexpr std::size_t ShownBytes = 40;
constexpr std::size_t ShownNameBytes = 300;

// The length of the UTF-8 sequence at `at`, or 0 where none begins: no
// overlong form, no surrogate, nothing past U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    // Through unsigned char, because a plain char may be signed and 0xC3 would then compare as
    // negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    // The range of the second byte alone; the lead byte can narrow it, while later bytes have the
    // full 0x80 to 0xBF.
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out: they could only begin overlong forms of ASCII.
    if (first >= 0xC2 && first <= 0xDF)
        length = 2;
    else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        // E0 80 80 to E0 9F BF would spell code points that fit in two bytes.
        if (first == 0xE0)
            low = 0xA0;
        // ED A0 80 would be U+D800, the first surrogate.
        if (first == 0xED)
            high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        // F0 80 to F0 8F would spell code points that fit in three bytes.
        if (first == 0xF0)
            low = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point.
        if (first == 0xF4)
            high = 0x8F;
    } else
        return 0;
    // A sequence cut off by the end of the text counts as invalid; this must come before the loop
    // reads its bytes.
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

bool ValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// A text from outside as a message may show it: valid UTF-8, no control
// character, at most `most` bytes.
std::string Shown(std::string_view text, std::size_t most) {
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text, i);
        // Whole sequences are counted before they are added, so the cut never splits a character.
        // With 39 bytes shown and a limit of 40, a two-byte letter is replaced by the ellipsis.
        if (shown.size() + std::max<std::size_t>(length, 1) > most) {
            shown += "…";
            break;
        }
        const auto first = static_cast<unsigned char>(text[i]);
        if (length == 0 || first < 0x20 || first == 0x7F) {
            shown += '?';
            // An invalid byte has length 0, so step by at least one, or the loop would never end.
            i += std::max<std::size_t>(length, 1);
        } else {
            shown.append(text.substr(i, length));
            i += length;
        }
    }
    return shown;
}

// The reader of one file's text, line by line; `Name` is the file as the
// messages name it.
class TReader {
public:
    TReader(std::string_view text, std::string name) : Text(text), Name(std::move(name)) {}

    [[noreturn]] void Fail(TMatchFileProblem problem, const char* source,
                           std::vector<std::string> more = {}) const {
        // Name and line always come first, so the extra arguments begin at %3 in the message.
        std::vector<std::string> arguments{Name, std::to_string(Number)};
        for (std::string& argument : more)
            arguments.push_back(std::move(argument));
        throw EMatchFileError(problem, Number, source, std::move(arguments));
    }
    [[noreturn]] void Damaged(const char* source, std::vector<std::string> more = {}) const {
        Fail(TMatchFileProblem::Damaged, source, std::move(more));
    }
    [[noreturn]] void Unreadable(std::string_view value) const {
        // The :: reaches the message constant, which this method's own name hides.
        Damaged(::Unreadable, {Shown(value, ShownBytes)});
    }

    // At may be Text.size() + 1 after a last line without LF, hence >=. After "end\n" it equals
    // the size, so a final LF makes no extra empty line.
    bool AtEnd() const { return At >= Text.size(); }

    // The next line, without its LF or CR LF; `what` is the line expected,
    // for the message of a file that ends before it.
    std::string_view Next(const char* what) {
        // Number is not raised here: the message names the last line that was there.
        if (AtEnd()) {
            throw EMatchFileError(TMatchFileProblem::Truncated, Number, Truncated,
                                  {Name, std::to_string(Number), what});
        }
        // Raised before the checks, so that they report this line and not the one before.
        ++Number;
        // Without another LF find gives npos, the largest value, and the line runs to the end of
        // the text.
        const std::size_t end = std::min(Text.find('\n', At), Text.size());
        std::string_view line = Text.substr(At, end - At);
        At = end + 1;
        // One CR belongs to the line end; a second one stays and is refused below as a control
        // character.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > MaxMatchFileLineBytes)
            Damaged(LineTooLong, {std::to_string(MaxMatchFileLineBytes)});
        // Tabs are refused too; inside a value they must come escaped as \t.
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                Damaged(ControlCharacter);
        if (!ValidUtf8(line))
            Damaged(NotUtf8);
        // The view points into the caller's text, not into a copy, and is good no longer than that
        // text.
        return line;
    }

    // The value of the next line, which must be "<key>:" followed by a space
    // and the value, or nothing for an empty one.
    std::string_view Value(const char* key) {
        const std::string form = std::string(key) + ": …";
        const std::string_view line = Next(form.c_str());
        const std::size_t length = std::strlen(key);
        // The size is tested before line[length] is read. For the key "aim", "aim: 3" and "aim:"
        // pass, "aim:3" and "aims: 3" do not.
        if (line.substr(0, length) != key || line.size() == length || line[length] != ':' ||
            (line.size() > length + 1 && line[length + 1] != ' '))
            Damaged(Expected, {form});
        // "aim: 3" has its value at 3 + 2 = 5. "aim: " with nothing after the space is empty as
        // well, so losing that space changes nothing.
        return line.size() > length + 2 ? line.substr(length + 2) : std::string_view();
    }

    // A decimal number as the writer writes it: no sign but a minus, no
    // leading zero.
    std::int64_t Number64(std::string_view value, const char* what, std::int64_t least,
                          std::int64_t most) const {
        std::string_view digits = value;
        const bool negative = !digits.empty() && digits.front() == '-';
        if (negative)
            digits.remove_prefix(1);
        // Refuses "", "-", "+5", "05" and "-0", which leaves one spelling for a number.
        if (digits.empty() || (digits.front() == '0' && digits.size() > 1) ||
            (negative && digits == "0") ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            Unreadable(value);
        // Past 18 digits a number is past every bound before it overflows.
        std::int64_t number = 0;
        for (const char digit : digits.substr(0, 18))
            number = number * 10 + (digit - '0');
        if (negative)
            number = -number;
        // The loop took in 18 digits at most, so a longer number is refused by its length,
        // whatever its first digits came to. This relies on bounds of no more than 18 digits.
        if (digits.size() > 18 || number < least || number > most)
            Damaged(OutOfBounds,
                    {what, Shown(value, ShownBytes), std::to_string(least), std::to_string(most)});
        return number;
    }
    // The bounds are ints, so a value that passed them fits the cast.
    int Number32(std::string_view value, const char* what, int least, int most) const {
        return static_cast<int>(Number64(value, what, least, most));
    }

    // A text with the writer's escapes undone: \\, \t, \n, \r and \xHH.
    std::string Unescaped(std::string_view value, const char* what, std::size_t most) const {
        std::string text;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] != '\\') {
                text += value[i];
            } else if (i + 1 < value.size() && std::strchr("\\tnr", value[i + 1])) {
                // strchr would also match a NUL, but Next has already refused lines with one. Of
                // the four characters the backslash is the one left for the last branch.
                const char escaped = value[++i];
                text += escaped == 't'   ? '\t'
                        : escaped == 'n' ? '\n'
                        : escaped == 'r' ? '\r'
                                         : '\\';
            } else if (i + 3 < value.size() && value[i + 1] == 'x' && Hex(value[i + 2]) >= 0 &&
                       Hex(value[i + 3]) >= 0) {
                // "\x41" gives 4 * 16 + 1 = 65, the letter A. Adding 3 here and 1 in the loop
                // passes its four characters.
                text += static_cast<char>(Hex(value[i + 2]) * 16 + Hex(value[i + 3]));
                i += 3;
            } else {
                // An unknown escape, or a backslash at the end, is shown from the backslash on.
                Unreadable(value.substr(i));
            }
            // Counts decoded bytes, so "\x20" is one. Tested while decoding, which keeps the text
            // from growing far past the limit.
            if (text.size() > most)
                Damaged(TextTooLong, {what, std::to_string(most)});
        }
        // The line was valid before decoding, but \xHH can make any byte. The test waits for the
        // whole text, as one character may come from several escapes.
        if (!ValidUtf8(text))
            Damaged(NotUtf8);
        return text;
    }

    // A moment as the writer writes it, "2027-01-02T20:30:05.123Z", in
    // milliseconds since the epoch.
    std::int64_t Moment(std::string_view value) const {
        // A 'd' stands for a digit; the other characters must match exactly. The equal sizes make
        // the fixed offsets below valid.
        static constexpr std::string_view Form = "dddd-dd-ddTdd:dd:dd.dddZ";
        if (value.size() != Form.size())
            Unreadable(value);
        for (std::size_t i = 0; i < Form.size(); ++i)
            if (Form[i] == 'd' ? value[i] < '0' || value[i] > '9' : value[i] != Form[i])
                Unreadable(value);
        const auto field = [&](std::size_t at, std::size_t length) {
            int number = 0;
            for (std::size_t i = at; i < at + length; ++i)
                number = number * 10 + (value[i] - '0');
            return number;
        };
        const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
        const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
        const int milli = field(20, 3);
        // The month is tested before DaysIn uses it as an index. From 1970 on the result is never
        // negative, which MomentText also demands; a leap second, 60, is refused.
        if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) ||
            hour > 23 || minute > 59 || second > 59)
            Unreadable(value);
        // The day count is 64 bits wide, which carries the whole sum. 1970-01-02T00:00:01.500Z
        // gives 1 * 24 * 60 * 60,000 + 1,000 + 500 = 86,401,500.
        return ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60'000 +
               second * 1000 + milli;
    }

    static int DaysIn(int year, int month) {
        static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // 2000 is a leap year, 2100 is not. The month must be 1 to 12.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : Days[month - 1];
    }
    // Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
    static std::int64_t DaysFromCivil(int year, int month, int day) {
        // January and February count as the end of the year before, which puts a leap day last in
        // its year.
        year -= month <= 2;
        const int era = year / 400;
        const int yearOfEra = year - era * 400;
        // Months count from March as 0, and (153 * m + 2) / 5 is the days before month m: 0 for
        // March, 31 for April, 61 for May.
        const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        // 400 years have 146,097 days. For 1970-01-01 the year is 1969, the era 4 and dayOfEra
        // 135,080; 584,388 + 135,080 - 719,468 = 0.
        return std::int64_t{era} * 146'097 + dayOfEra - 719'468;
    }

    // Takes both cases, though Escaped writes lower case; -1 for anything else, which Unescaped
    // tests before it calculates.
    static int Hex(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    int Line() const { return Number; }

private:
    // Not owned: the text must outlive the reader and the views it hands out.
    std::string_view Text;
    std::string Name;
    // The offset where the next line begins.
    std::size_t At = 0;
    // The number of the last line taken, counted from 1; 0 before the first.
    int Number = 0;
};

// The writer and Read both use these words, so a word changed here stays the same on both sides,
// but files already saved keep the old one.
const char* OutcomeWord(TMatchOutcome outcome) {
    switch (outcome) {
    case TMatchOutcome::Won:
        return "won";
    case TMatchOutcome::Abandoned:
        return "abandoned";
    case TMatchOutcome::Unfinished:
        break;
    }
    return "unfinished";
}

// The line's words split at single spaces, at most `most` of them, the last
// one taking the rest of the line.
std::vector<std::string_view> Words(std::string_view line, std::size_t most) {
    std::vector<std::string_view> words;
    // "a b c d" with a limit of 3 gives "a", "b" and "c d". Two spaces in a row give an empty
    // word, and an empty line gives one empty word.
    while (words.size() + 1 < most) {
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            break;
        words.push_back(line.substr(0, space));
        line.remove_prefix(space + 1);
    }
    words.push_back(line);
    return words;
}

// A move's runs as the database keeps them ("20x1 80x2") from the file's
// ("20x1,80x2", "-" for none).
std::optional<std::string> RunsOf(std::string_view value) {
    if (value == "-")
        return std::string();
    std::string runs;
    std::size_t start = 0;
    while (true) {
        // For the last run there is no comma and the end of the value takes its place. After a
        // trailing comma, as in "20x1,", an empty run is left and refused.
        const std::size_t comma = std::min(value.find(',', start), value.size());
        const std::string_view run = value.substr(start, comma - start);
        const std::size_t x = run.find('x');
        const auto digits = [](std::string_view number) {
            // Up to 9 digits and no leading zero, with "0" itself allowed; so "20x", "x1" and
            // "020x1" are refused.
            return !number.empty() && number.size() <= 9 &&
                   !(number[0] == '0' && number.size() > 1) &&
                   number.find_first_not_of("0123456789") == std::string_view::npos;
        };
        // Only the first x divides a run, so "20x1x2" leaves "1x2" on the right, which is no
        // number.
        if (x == std::string_view::npos || !digits(run.substr(0, x)) || !digits(run.substr(x + 1)))
            return std::nullopt;
        if (!runs.empty())
            runs += ' ';
        runs.append(run);
        if (comma == value.size())
            return runs;
        start = comma + 1;
    }
}

// Each call to Value takes the next line, so the order of these statements is the order of lines
// in the file and must stay that of WriteMatchFile, as must the keys.
TStoredMatch Read(TReader& reader) {
    TStoredMatch match;
    TMatchStart& start = match.Start;
    start.Name1 = reader.Unescaped(reader.Value("player 1"), "player 1", TMatchStore::MaxNameBytes);
    start.Name2 = reader.Unescaped(reader.Value("player 2"), "player 2", TMatchStore::MaxNameBytes);
    const std::string_view computer = reader.Value("computer");
    // "none" becomes -1, as the writer turns a negative level into "none"; a written "-1" is
    // refused by the lower bound 0.
    start.ComputerLevel = computer == "none" ? -1
                                             : reader.Number32(computer, "computer", 0,
                                                               TMatchStore::MaxComputerLevel);
    start.MoveLimit =
        reader.Number32(reader.Value("move limit"), "move limit", 0, TMatchStore::MaxMoveLimit);
    start.WinningDifference =
        reader.Number32(reader.Value("winning difference"), "winning difference", 1,
                        TMatchStore::MaxWinningDifference);
    start.StartedAt = reader.Moment(reader.Value("started"));
    start.PlayerOneFirst = reader.Number32(reader.Value("first player"), "first player", 1, 2) == 1;
    start.FirstStone = reader.Number32(reader.Value("first stone"), "first stone", 0, 6);
    start.RandomState =
        reader.Unescaped(reader.Value("random"), "random", TMatchStore::MaxRandomStateBytes);

    const std::string_view outcome = reader.Value("outcome");
    if (outcome == OutcomeWord(TMatchOutcome::Won))
        match.Outcome = TMatchOutcome::Won;
    else if (outcome == OutcomeWord(TMatchOutcome::Abandoned))
        match.Outcome = TMatchOutcome::Abandoned;
    else if (outcome == OutcomeWord(TMatchOutcome::Unfinished))
        match.Outcome = TMatchOutcome::Unfinished;
    else
        reader.Unreadable(outcome);
    const bool ended = match.Outcome != TMatchOutcome::Unfinished;
    const std::string_view finished = reader.Value("finished");
    // An ended match must have a moment and an unfinished one must have "-". "won" with "-"
    // compares true with false and is refused; "totals" follows the same rule.
    if (ended != (finished != "-"))
        reader.Unreadable(finished);
    if (ended)
        match.FinishedAt = reader.Moment(finished);
    const std::string_view totals = reader.Value("totals");
    if (ended != (totals != "-"))
        reader.Unreadable(totals);
    if (ended) {
        // "12:7" gives 12 and 7. A second colon would end up in the second number and be refused
        // there.
        const std::size_t colon = totals.find(':');
        if (colon == std::string_view::npos)
            reader.Unreadable(totals);
        match.Total1 = reader.Number32(totals.substr(0, colon), "totals", 0, TMatchStore::MaxTotal);
        match.Total2 =
            reader.Number32(totals.substr(colon + 1), "totals", 0, TMatchStore::MaxTotal);
    }
    match.AimedSlot = reader.Number32(reader.Value("aim"), "aim", 0, 14);

    // The key stands alone on its line; the rows follow as five lines without keys.
    if (!reader.Value("board").empty())
        reader.Damaged(Expected, {"board:"});
    std::string board;
    for (int row = 0; row < 5; ++row) {
        const std::string_view line = reader.Next("board: …");
        // Five rows of exactly five characters make the 25 that StoredBoardOf is given.
        if (line.size() != 5 || line.find_first_not_of("01234567") != std::string_view::npos)
            reader.Damaged(BoardRow);
        board.append(line);
    }
    // A board may have good digits in every row and still be refused as a whole; the message then
    // names its last row.
    const std::optional<TPole> pole = StoredBoardOf(board);
    if (!pole)
        reader.Damaged(BoardImpossible);
    start.Board = *pole;

    // The count is bounded before the loop and fixes how many move lines are read: one move more
    // or fewer than it says is an error.
    const int count =
        reader.Number32(reader.Value("moves"), "moves", 0, TMatchStore::MaxMovesPerMatch);
    for (int number = 1; number <= count; ++number) {
        const std::string prefix = "move " + std::to_string(number) + ": ";
        const std::string_view line = reader.Next((prefix + "…").c_str());
        // A move with another number gets its own message. Where move 3 is due, "move 4: ..."
        // reports the number, while "end" reports the missing line.
        if (line.substr(0, prefix.size()) != prefix) {
            if (line.substr(0, 5) == "move ")
                reader.Damaged(MoveNumber, {std::to_string(number)});
            reader.Damaged(Expected, {prefix + "…"});
        }
        const std::vector<std::string_view> words = Words(line.substr(prefix.size()), 17);
        static constexpr const char* Labels[] = {"player", "slot", "stone", "points",
                                                 "runs",   "time", "next",  "random"};
        bool form = words.size() == 16 || words.size() == 17;
        // Labels stand at the even places with their values after them: "player 1 slot 3" has
        // labels at 0 and 2. Testing `form` in the condition stops the loop from indexing a list
        // that is too short.
        for (std::size_t i = 0; form && i < 8; ++i)
            form = words[2 * i] == Labels[i];
        if (!form)
            reader.Damaged(MoveForm);
        TMoveRow move;
        move.Number = number;
        move.PlayerOne = reader.Number32(words[1], "player", 1, 2) == 1;
        move.Slot = reader.Number32(words[3], "slot", 0, 14);
        move.Stone = reader.Number32(words[5], "stone", 0, 6);
        move.Points = reader.Number32(words[7], "points", 0, TMatchStore::MaxMovePoints);
        const std::optional<std::string> runs = RunsOf(words[9]);
        if (!runs)
            reader.Unreadable(words[9]);
        // Measured on the database's form, which is as long as the file's, since a space takes the
        // place of a comma.
        if (runs->size() > TMatchStore::MaxRunsBytes)
            reader.Damaged(TextTooLong, {"runs", std::to_string(TMatchStore::MaxRunsBytes)});
        move.Runs = *runs;
        move.Milliseconds = reader.Number64(words[11], "time", 0, MaxMoveMilliseconds);
        move.NextStone = reader.Number32(words[13], "next", 0, 6);
        move.RandomState = reader.Unescaped(words.size() == 17 ? words[16] : std::string_view(),
                                            "random", TMatchStore::MaxRandomStateBytes);
        match.Moves.push_back(std::move(move));
    }
    if (reader.Next("end") != "end")
        reader.Damaged(Expected, {"end"});
    // Empty lines may follow "end", as an editor may add them; a line holding a single space is
    // already too much.
    while (!reader.AtEnd())
        if (!reader.Next("").empty())
            reader.Damaged(AfterEnd);
    return match;
}

// A text as the reader's Unescaped takes it back; a space at either end is
// escaped too, so that no editor's trimming changes it.
std::string Escaped(const std::string& text) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // As unsigned, the bytes of letters beyond ASCII are 0x80 and up and pass unchanged,
        // instead of looking like control characters below 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (c < 0x20 || c == 0x7F || (c == ' ' && (i == 0 || i + 1 == text.size()))) {
            // Two hex digits always, as Unescaped expects: a space at the end, 32, gives 2 and 0,
            // so "\x20". The space in "a b" stays plain.
            escaped += "\\x";
            escaped += Digits[c / 16];
            escaped += Digits[c % 16];
        } else
            escaped += static_cast<char>(c);
    }
    return escaped;
}

[[noreturn]] void Unsaveable() {
    throw EMatchFileError(TMatchFileProblem::CannotSave, 0, CannotSave, {});
}

std::string MomentText(std::int64_t moment) {
    // The divisions below need a moment that is not negative, and "%04d" a year of four digits.
    if (moment < 0 || moment > LastMoment)
        Unsaveable();
    // 86,401,500 is day 1 with a rest of 1,500, written as 1970-01-02T00:00:01.500Z.
    const std::int64_t days = moment / 86'400'000;
    const std::int64_t rest = moment % 86'400'000;
    // The civil date of a day since 1970-01-01.
    const std::int64_t z = days + 719'468;
    // The reverse of DaysFromCivil, with the same eras of 146,097 days and years from March. Day 0
    // gives z = 719,468, era 4 and dayOfEra 135,080.
    const std::int64_t era = z / 146'097;
    const std::int64_t dayOfEra = z - era * 146'097;
    // Takes the leap days out before dividing by 365. For 135,080 that is (135,080 - 92 + 3 - 0) /
    // 365 = 369.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // The month counted from March as 0. Day 306 of the year gives 1,532 / 153 = 10, which is
    // January, and the day below comes to 306 - 306 + 1 = 1.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year: 369 + 1,600 + 1 = 1970.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2);
    char text[64];
    // The widths are fixed and padded with zeros, because Moment reads the fields at fixed
    // offsets.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(year),
                  static_cast<int>(month), static_cast<int>(day),
                  static_cast<int>(rest / 3'600'000), static_cast<int>(rest / 60'000 % 60),
                  static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000));
    return text;
}

// Closes the descriptor with its scope.
struct TFd {
    int Fd;
    ~TFd() { ::close(Fd); }
};

} // namespace

// Most numbers are written without a test of their range; the reading at the end applies the
// reader's bounds. A first stone of 7 would be written and then refused there.
std::string WriteMatchFile(const TStoredMatch& match) {
    const TMatchStart& start = match.Start;
    const bool ended = match.Outcome != TMatchOutcome::Unfinished;
    std::string text = std::string(MatchFileMagic) + ' ' + std::to_string(MatchFileVersion) + '\n';
    const auto line = [&](const char* key, const std::string& value) {
        text += key;
        text += ':';
        // An empty value leaves "key:" without a trailing space, a form that Value accepts.
        if (!value.empty())
            text += ' ' + value;
        text += '\n';
    };
    line("player 1", Escaped(start.Name1));
    line("player 2", Escaped(start.Name2));
    line("computer", start.ComputerLevel < 0 ? "none" : std::to_string(start.ComputerLevel));
    line("move limit", std::to_string(start.MoveLimit));
    line("winning difference", std::to_string(start.WinningDifference));
    line("started", MomentText(start.StartedAt));
    line("first player", start.PlayerOneFirst ? "1" : "2");
    line("first stone", std::to_string(start.FirstStone));
    line("random", Escaped(start.RandomState));
    line("outcome", OutcomeWord(match.Outcome));
    line("finished", ended ? MomentText(match.FinishedAt) : "-");
    line("totals", ended ? std::to_string(match.Total1) + ':' + std::to_string(match.Total2) : "-");
    line("aim", std::to_string(match.AimedSlot));
    line("board", "");
    // Cut into rows of five, row 2 being characters 10 to 14; Read joins them again.
    const std::string board = StoredBoardText(start.Board);
    for (std::size_t row = 0; row < 5; ++row)
        text += board.substr(row * 5, 5) + '\n';
    line("moves", std::to_string(match.Moves.size()));
    for (std::size_t i = 0; i < match.Moves.size(); ++i) {
        const TMoveRow& move = match.Moves[i];
        std::string runs = move.Runs.empty() ? "-" : move.Runs;
        // Move lines are split at spaces, so the runs must be one word: "20x1 80x2" becomes
        // "20x1,80x2", and RunsOf turns it back.
        for (char& c : runs)
            if (c == ' ')
                c = ',';
        // The number comes from the place in the list, not from move.Number, since the reader
        // demands 1, 2, 3 without a gap.
        text += "move " + std::to_string(i + 1) + ": player " + (move.PlayerOne ? "1" : "2") +
                " slot " + std::to_string(move.Slot) + " stone " + std::to_string(move.Stone) +
                " points " + std::to_string(move.Points) + " runs " + runs + " time " +
                std::to_string(move.Milliseconds) + " next " + std::to_string(move.NextStone) +
                " random " + Escaped(move.RandomState) + '\n';
        // Tested after each move, so a match that is too large stops here instead of being built
        // to its end.
        if (text.size() > MaxMatchFileBytes)
            Unsaveable();
    }
    text += "end\n";
    // Once more for "end" and for a match without moves, which never enters the loop.
    if (text.size() > MaxMatchFileBytes)
        Unsaveable();
    // What is written is what the reader takes back, or nothing is.
    try {
        ReadMatchText(text, "");
    } catch (const EMatchFileError&) {
        // The reader's own message is dropped: its line number would point into a text that is not
        // returned.
        Unsaveable();
    }
    return text;
}

TStoredMatch ReadMatchText(std::string_view text, const std::string& name) {
    // Cleaned once here, since the name goes into the messages as it is; the reader gets this form
    // too.
    const std::string shown = Shown(name, ShownNameBytes);
    // A byte order mark, as some editors put before UTF-8.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Tested before there is a reader, so a picture or other foreign file is reported as no match
    // and not as a damaged one.
    const std::string magic = std::string(MatchFileMagic) + ' ';
    if (text.substr(0, magic.size()) != magic)
        throw EMatchFileError(TMatchFileProblem::NotAMatch, 1, NotAMatch, {shown});
    TReader reader(text, shown);
    // This also applies the reader's line checks to the first line and takes off a CR, so the
    // version is compared without it.
    const std::string_view first = reader.Next("");
    const std::string_view version = first.substr(magic.size());
    if (version == std::to_string(MatchFileVersion)) {
        TStoredMatch match = Read(reader);
        return match;
    }
    // A version of more digits than an int holds is newer all the same.
    const bool number = !version.empty() && version[0] != '0' &&
                        version.find_first_not_of("0123456789") == std::string_view::npos;
    // The length is tested first: nine digits fit an int, so stoi cannot overflow.
    if (number && (version.size() > 9 || std::stoi(std::string(version)) > MatchFileVersion))
        throw EMatchFileError(
            TMatchFileProblem::NewerVersion, 1, NewerVersion,
            {shown, Shown(version, ShownBytes), std::to_string(MatchFileVersion)});
    // Left here are a lower number, one with a leading zero and a version that is no number.
    throw EMatchFileError(TMatchFileProblem::NotAMatch, 1, NotAMatch, {shown});
}

TStoredMatch ReadMatchFile(const std::string& path) {
    const std::string shown = Shown(path, ShownNameBytes);
    // Each branch throws, so no code after a call to this runs. ENOTDIR counts as missing: a part
    // of the path is not a directory.
    const auto failed = [&](int err) {
        if (err == ENOENT || err == ENOTDIR)
            throw EMatchFileError(TMatchFileProblem::CannotOpen, 0, Missing, {shown});
        if (err == EACCES || err == EPERM)
            throw EMatchFileError(TMatchFileProblem::CannotOpen, 0, NoRight, {shown});
        if (err == ENXIO || err == ENODEV)
            throw EMatchFileError(TMatchFileProblem::NotAFile, 0, NotAFile, {shown});
        throw EMatchFileError(TMatchFileProblem::CannotOpen, 0, CannotOpen,
                              {shown, std::strerror(err)});
    };
    // Without waiting for a writer of a FIFO or a device's carrier; what
    // opened is looked at before anything is read.
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        failed(errno);
    // From here on the descriptor is closed on each way out, exceptions included; it is made after
    // the test, so it never holds -1.
    const TFd owner{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file looked at is the file read, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        failed(errno);
    // A directory can be opened for reading without an error, so it is turned away here.
    if (!S_ISREG(st.st_mode))
        throw EMatchFileError(TMatchFileProblem::NotAFile, 0, NotAFile, {shown});
    const auto tooLarge = [&] {
        throw EMatchFileError(TMatchFileProblem::TooLarge, 0, TooLarge,
                              {shown, std::to_string(MaxMatchFileBytes / (1024 * 1024))});
    };
    // Refused by its size before a buffer of that size is made.
    if (static_cast<std::uint64_t>(st.st_size) > MaxMatchFileBytes)
        tooLarge();
    // One byte more than the most, so that a file grown since is told.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    while (true) {
        // For a file of 100 bytes the buffer has 101: an unchanged file ends at 100 with the
        // buffer not full. One that grew fills it, and it doubles to 202, never past the limit
        // plus one; a full buffer of that size means too large.
        if (got == text.size()) {
            if (text.size() > MaxMatchFileBytes)
                tooLarge();
            text.resize(std::min(text.size() * 2, MaxMatchFileBytes + 1));
        }
        // There is room left here, as a full buffer was enlarged above; a read of 0 bytes would
        // return 0 and pass for the end of the file.
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed(errno);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the unused zero bytes, which the reader would refuse as control characters.
    text.resize(got);
    return ReadMatchText(text, path);
}
