#include "startup/language.h"

#include "resources/strings.h"

#include <gtest/gtest.h>

namespace {

using startup::Language;

// Every window reads the stored number through this one rule; before it, one box read 3000 as
// English and another as French.
TEST(Language, TheStoredNumberReadsOneWayEverywhere)
{
    struct Case
    {
        qint16 stored;
        Language language;
        const char *why;
    };
    const Case cases[] = {
        { 1000, Language::French, "the French base" },
        { 2000, Language::English, "the English base" },
        { 0, Language::French, "nothing stored yet" },
        { 1999, Language::French, "under the English base" },
        { 3000, Language::English, "past the English base" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(startup::languageFromNumber(c.stored), c.language);
    }
    // The number stored and the string table's base agree.
    EXPECT_EQ(startup::languageNumber(Language::French), resources::frenchBase);
    EXPECT_EQ(startup::languageFromNumber(startup::languageNumber(Language::English)), Language::English);
}

} // namespace
