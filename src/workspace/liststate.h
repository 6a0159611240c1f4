#pragma once

#include <QDate>

#include <cstdint>

namespace workspace {

// Colours as the store's tables and older tools write them: Windows colour values 0x00BBGGRR.
namespace wincolour {
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t notActivated = 0x808080; // grey
constexpr std::uint32_t toCome = 0x0000C0; // red 192
constexpr std::uint32_t toUpdate = 0x4040A0; // red 160, green 64, blue 64
constexpr std::uint32_t current = 0x800002; // red 2, blue 128
constexpr std::uint32_t paneBackground = 0xE0E0E0;
constexpr std::uint32_t transparentKey = 0xFF00FF; // magenta, the pictures' transparent colour
} // namespace wincolour

// The state of one price list, which decides its trees and its colour.
enum class ListState { NotActivated, ToCome, ToUpdate, Current };

// The list's state from its activation flag and its two dates, relative to today:
//  not activated: the flag is false (an empty flag reads false);
//  to come:       DATEEFF falls on a later day than today;
//  to update:     DATESTK is empty, or both dates are present and differ;
//  current:       otherwise, which includes an empty DATEEFF with a present DATESTK.
// An invalid QDate stands for an empty date.
ListState listState(bool activated, const QDate &dateEff, const QDate &dateStk, const QDate &today);

// The fore colour of a list in its state (0x00BBGGRR).
std::uint32_t listColour(ListState state);

// A catalogue is to update when it is activated and DATEEFF differs from DATESTK, an empty DATESTK
// counting as different from any present DATEEFF; an empty DATEEFF never makes it one to update.
bool catalogueToUpdate(bool activated, const QDate &dateEff, const QDate &dateStk);

} // namespace workspace
