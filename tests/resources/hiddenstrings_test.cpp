/*
 * Checks the encoded string table from both ends: entries come from the plain source file or from
 * made-up texts, pass through the encoder or the built resources, and are compared after
 * CustomString has decoded them. A HiddenStringTable needs its index before its data, since an
 * index offset locates the key region inside the data. The encoder works on Windows-1252 bytes, so
 * expected texts are turned into QString first. The remaining tests feed in damaged tables and
 * faulty sources, and search the built binaries for the plain texts.
 */
#include "resources/cp1252.h"
#include "resources/hiddenscheme.h"
#include "resources/hiddenstrings.h"

#include "hiddenencoder.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hiddenenc::Bytes;

QString fromCp1252(const std::string &bytes)
{
    QString text;
    // The cast to unsigned char matters where char is signed: the byte 0x80 would otherwise arrive
    // as -128 instead of 128.
    for (char byte : bytes)
        text += QChar(resources::cp1252ToUnicode(static_cast<unsigned char>(byte)));
    return text;
}

QByteArray toByteArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, not a failure, so callers check for
    // emptiness where it would hide a fault.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The plain source, read at run time so that no entry's text is compiled into this test.
std::vector<std::string> sourceEntries()
{
    const QByteArray source = readFile(QStringLiteral(HIDDEN_STRINGS_SOURCE));
    std::string error;
    const auto entries = hiddenenc::parseSource(std::string_view(source.constData(), source.size()), &error);
    EXPECT_TRUE(entries.has_value()) << error;
    // EXPECT_TRUE lets the test run on after a parse failure, so the fallback holds entryCount
    // empty strings and indexing by entry number stays in range.
    return entries.value_or(std::vector<std::string>(resources::hiddenscheme::entryCount));
}

resources::HiddenStringTable loadedTable(const hiddenenc::Resources &built)
{
    // The index goes in first; the data loaded after it finds its key region through the index.
    resources::HiddenStringTable table;
    table.loadIndex(toByteArray(built.index));
    table.loadData(toByteArray(built.data));
    return table;
}

int offsetAt(const QByteArray &index, int k)
{
    // Offsets are two bytes, low byte first: 0x34 0x01 gives 52 + 256 * 1 = 308. Without the
    // casts, bytes from 0x80 up could count as negative.
    return static_cast<unsigned char>(index[2 * k]) + 256 * static_cast<unsigned char>(index[2 * k + 1]);
}

TEST(HiddenStrings, EveryEntryDecodesToItsSource)
{
    // Goes through the free functions, which need no table object, while the other tests load a
    // HiddenStringTable of their own.
    const auto entries = sourceEntries();
    resources::loadCustomIndex();
    resources::loadCustomData();
    for (int n = 0; n < resources::hiddenscheme::entryCount; ++n)
        EXPECT_EQ(resources::CustomString(n), fromCp1252(entries[n])) << "entry " << n;
}

TEST(HiddenStrings, WordsAndNamesFitTheirUse)
{
    resources::HiddenStringTable table;
    table.loadIndex();
    table.loadData();
    // The transfer compares these request words with the server's header tokens.
    struct Word
    {
        int entry;
        const char *reply;
    };
    const Word words[] = {
        { resources::hsReqInitial1, "BATI1" },
        { resources::hsReqInitial2, "BATI2" },
        { resources::hsReqInitial3, "BATI3" },
        { resources::hsReqCatProgram, "DEXAL" },
        { resources::hsReqAccountingUpdate, "VELMO" },
    };
    for (const Word &w : words)
        EXPECT_EQ(table.CustomString(w.entry), QLatin1StringView(w.reply)) << "entry " << w.entry;

    // File names are plain 8.3 names, the same on every file system.
    const QRegularExpression plainName(QStringLiteral("^[A-Z0-9_]{1,8}(\\.[A-Z0-9_]{1,3})?$"));
    for (int entry : { resources::hsCompanion, resources::hsFileCatalogue1, resources::hsFileCatalogue2,
             resources::hsFileInitial1, resources::hsFileCatProgram, resources::hsMarkerFile,
             resources::hsFilePriceList, resources::hsFileInitial3 })
        EXPECT_TRUE(plainName.match(table.CustomString(entry)).hasMatch()) << "entry " << entry;
}

TEST(HiddenStrings, EmptyEntryTakesTwoBytesAndReadsEmpty)
{
    const auto entries = sourceEntries();
    // The raw index is fetched as well, because the space an entry takes shows only in its offsets
    // and not in the decoded text.
    const QByteArray index = resources::customResource(102);
    ASSERT_EQ(index.size(), resources::hiddenscheme::indexSize);
    resources::HiddenStringTable table;
    table.loadIndex();
    table.loadData();
    int empties = 0;
    for (int n = 0; n < resources::hiddenscheme::entryCount; ++n) {
        if (!entries[n].empty())
            continue;
        ++empties;
        // An entry's size is the distance to the next offset. For entry 27 this reads offset 28,
        // so the index holds one offset more than there are entries.
        EXPECT_EQ(offsetAt(index, n + 1) - offsetAt(index, n), 2) << "entry " << n;
        EXPECT_EQ(table.CustomString(n), QString()) << "entry " << n;
    }
    // Without an empty entry in the source the loop would check nothing and still pass.
    EXPECT_GT(empties, 0);
}

TEST(HiddenStrings, OrderAndRepetitionGiveTheSameText)
{
    resources::HiddenStringTable table;
    table.loadIndex();
    table.loadData();
    QStringList forward;
    for (int n = 0; n < resources::hiddenscheme::entryCount; ++n)
        forward << table.CustomString(n);
    // Reads backwards, each entry twice and with another entry in between, so a decoder that
    // carried state from one call to the next would give a different text.
    for (int n = resources::hiddenscheme::entryCount - 1; n >= 0; --n) {
        EXPECT_EQ(table.CustomString(n), forward[n]);
        EXPECT_EQ(table.CustomString(n), forward[n]);
        EXPECT_EQ(table.CustomString(resources::hsCompanion), forward[resources::hsCompanion]);
    }
}

// For every value a key byte can hold, and every character code, the decoder reads back what the
// encoder wrote: the key region is filled with one value, then with a run that starts there.
TEST(HiddenStrings, EncoderAndDecoderAgreeForEveryKeyByteAndCharacter)
{
    // Holds all 256 codes, the zero byte included, so a decoder that stopped at a zero would fail
    // at the first character.
    std::string everyCode;
    for (int code = 0; code < 256; ++code)
        everyCode += char(code);
    std::vector<std::string> entries(resources::hiddenscheme::entryCount);
    entries[0] = everyCode;
    entries[1] = std::string(everyCode.rbegin(), everyCode.rend());
    entries[3] = "QDCOMPAG.EXE";
    // Slices of growing length from different places: entry 4 is codes 36 to 39. Entry 27 starts
    // at 243 and gets only the 13 codes left, as substr clips at the end; the start never passes
    // 256, where substr would throw. Entry 2 stays empty.
    for (int n = 4; n < resources::hiddenscheme::entryCount; ++n)
        entries[n] = everyCode.substr(n * 9, n);

    for (int value = 0; value < 256; ++value) {
        // Step 0 repeats one value, step 1 counts upwards, and step 101, being odd, visits all 256
        // values before it repeats.
        for (int step : { 0, 1, 101 }) {
            // The key region needs one byte more than the longest entry has characters, here 257
            // for 256 codes.
            Bytes key(everyCode.size() + 1);
            for (std::size_t i = 0; i < key.size(); ++i)
                key[i] = std::uint8_t(value + step * int(i));
            std::string error;
            const auto built = hiddenenc::encode(entries, key, &error);
            ASSERT_TRUE(built.has_value()) << error;
            const auto table = loadedTable(*built);
            for (int n = 0; n < resources::hiddenscheme::entryCount; ++n) {
                // A plain comparison with FAIL ends the test at the first mismatch; 256 * 3 * 28
                // separate expectations could flood the log.
                if (table.CustomString(n) != fromCp1252(entries[n]))
                    FAIL() << "key value " << value << ", step " << step << ", entry " << n;
            }
        }
    }
}

TEST(HiddenStrings, ForeignOrIncompleteTablesReadEmptyWithoutOverrun)
{
    std::vector<std::string> entries(resources::hiddenscheme::entryCount, "ABC");
    std::string error;
    const auto built = hiddenenc::encode(entries, &error);
    ASSERT_TRUE(built.has_value()) << error;
    const QByteArray index = toByteArray(built->index);
    const QByteArray data = toByteArray(built->data);

    struct Case
    {
        // An empty array in either place stands for a resource that was not found or not loaded.
        QByteArray index, data;
        int entry;
        const char *why;
    };
    // Each row damages one thing and leaves the rest intact. The first 40 index bytes hold offsets
    // 0 to 19 only, so the offset of the key region is gone even though entry 0 still has its own.
    // The last two rows step just outside the valid entries 0 to 27.
    const Case cases[] = {
        { {}, data, 0, "index never loaded" },
        { index.first(40), data, 0, "index cut short" },
        { index, {}, 0, "data never loaded" },
        { index, data.first(offsetAt(index, 28) + 2), 0, "key region cut short" },
        { index, data.first(10), 27, "entry past the data's end" },
        { index, data, -1, "entry below 0" },
        { index, data, 28, "entry above 27" },
    };
    for (const Case &c : cases) {
        resources::HiddenStringTable table;
        table.loadIndex(c.index);
        table.loadData(c.data);
        EXPECT_EQ(table.CustomString(c.entry), QString()) << c.why;
    }
    // The intact table reads, and the data loaded before the index finds no key region.
    EXPECT_EQ(loadedTable(*built).CustomString(27), QStringLiteral("ABC"));
    // With no index loaded the end of the key region cannot be found and stays 0.
    resources::HiddenStringTable early;
    early.loadData(data);
    EXPECT_EQ(early.customEnd(), 0);
}

TEST(HiddenStrings, EncoderRefusesFaultySources)
{
    // A valid source with all entries empty; the cases below are built from it, so each one
    // carries a single fault.
    std::string full;
    for (int n = 0; n < resources::hiddenscheme::entryCount; ++n)
        full += std::to_string(n) + "\t\"\"\n";
    std::string error;
    ASSERT_TRUE(hiddenenc::parseSource(full, &error).has_value()) << error;

    struct Case
    {
        std::string source;
        const char *why;
    };
    // Cutting up to the first newline drops entry 0, and a faulty line then takes its place. In
    // the Windows-1252 case the euro sign is still allowed, as code 0x80; the snowman after it has
    // no code there.
    const Case cases[] = {
        { full.substr(full.find('\n') + 1), "entry 0 missing" },
        { full + "3\t\"x\"\n", "entry given twice" },
        { full + "28\t\"x\"\n", "entry beyond 27" },
        { "0\t\"\xE2\x82\xAC\xE2\x98\x83\"\n" + full.substr(full.find('\n') + 1),
            "character outside Windows-1252" },
        { "0\t\"a\\z\"\n" + full.substr(full.find('\n') + 1), "unknown escape" },
        { "0\t\"open\n" + full.substr(full.find('\n') + 1), "closing quote missing" },
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that a message left by the one before cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(hiddenenc::parseSource(c.source, &error).has_value()) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    // A key region too short for the longest entry cannot hold its key bytes.
    std::vector<std::string> entries(resources::hiddenscheme::entryCount);
    // Five characters need six key bytes, so a region of 5 is refused and one of 6 is accepted.
    entries[5] = "ABCDE";
    EXPECT_FALSE(hiddenenc::encode(entries, Bytes(5), &error).has_value());
    EXPECT_TRUE(hiddenenc::encode(entries, Bytes(6), &error).has_value());
}

// The plain texts must not be readable in what ships: neither as 8-bit text nor as UTF-16.
bool holds(const QByteArray &binary, const QString &text)
{
    // Builds the UTF-16 form by hand, low byte first, so 'A' becomes 0x41 0x00 as in a
    // little-endian binary.
    QByteArray utf16;
    for (QChar c : text)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    return binary.contains(text.toLatin1()) || binary.contains(utf16);
}

TEST(HiddenStrings, PlainTextsAppearNowhereInTheBuild)
{
    const auto entries = sourceEntries();
    const QByteArray library = readFile(QStringLiteral(RESOURCES_LIBRARY_FILE));
    // Nothing can be found in an empty file, so a failed read would let every check below pass.
    ASSERT_FALSE(library.isEmpty());
    for (int n = 0; n < resources::hiddenscheme::entryCount; ++n) {
        // An empty text is contained in any array and would count as found.
        if (entries[n].empty())
            continue;
        EXPECT_FALSE(holds(library, fromCp1252(entries[n]))) << "entry " << n << " in the resources library";
    }
#ifdef PROGRAM_FILE
    const QByteArray program = readFile(QStringLiteral(PROGRAM_FILE));
    // The library has been searched by now; only the search of the program is skipped.
    if (program.isEmpty()) {
        GTEST_SKIP() << "the program has not been built";
    }
    // The request words are also the server's reply tokens, which the transfer compares as plain text;
    // every other entry must stay hidden.
    const int replyTokens[] = { resources::hsReqInitial1, resources::hsReqInitial2, resources::hsReqInitial3,
        resources::hsReqCatProgram, resources::hsReqAccountingUpdate };
    for (int n = 0; n < resources::hiddenscheme::entryCount; ++n) {
        if (entries[n].empty()
            || std::find(std::begin(replyTokens), std::end(replyTokens), n) != std::end(replyTokens))
            continue;
        EXPECT_FALSE(holds(program, fromCp1252(entries[n]))) << "entry " << n << " in the program";
    }
#endif
}

} // namespace
