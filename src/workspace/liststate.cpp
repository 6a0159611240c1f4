/*
 * Classifies price lists and catalogues by their activation flag and dates, and maps a list's
 * state to its colour.
 */
#include "workspace/liststate.h"

namespace workspace {

ListState listState(bool activated, const QDate &dateEff, const QDate &dateStk, const QDate &today)
{
    if (!activated)
        return ListState::NotActivated;
    // Comes before the update test, so an activated list dated tomorrow is ToCome even when
    // dateStk is empty.
    if (dateEff.isValid() && dateEff > today)
        return ListState::ToCome;
    if (!dateStk.isValid() || (dateEff.isValid() && dateEff != dateStk))
        return ListState::ToUpdate;
    return ListState::Current;
}

std::uint32_t listColour(ListState state)
{
    switch (state) {
    case ListState::NotActivated:
        return wincolour::notActivated;
    case ListState::ToCome:
        return wincolour::toCome;
    case ListState::ToUpdate:
        return wincolour::toUpdate;
    case ListState::Current:
        break;
    }
    return wincolour::current;
}

bool catalogueToUpdate(bool activated, const QDate &dateEff, const QDate &dateStk)
{
    // Unlike listState, today plays no part, so a future dateEff can still give true.
    if (!activated || !dateEff.isValid())
        return false;
    return !dateStk.isValid() || dateEff != dateStk;
}

} // namespace workspace
