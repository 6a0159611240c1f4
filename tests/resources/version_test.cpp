/*
 * Pins the program and file version texts and requires a company name that isn't empty.
 */
#include "resources/version.h"

#include <gtest/gtest.h>

TEST(Version, TextsHaveNoLeadingZeros)
{
    EXPECT_EQ(resources::programVersionText(), QStringLiteral("2004.3.2"));
    EXPECT_EQ(resources::fileVersionText(), QStringLiteral("2004.3.0.2"));
    EXPECT_FALSE(resources::companyName().isEmpty());
}
