/*
 * Passes settings reads and writes through to the store and turns its failures into log lines, so
 * callers get an empty row or false instead of an error.
 */
#include "startup/cregsettings.h"

#include "platform/settingsstore.h"
#include "startup/logging.h"

namespace startup {

CRegSettings::Rows CRegSettings::GetAllSettings(const QString &Section, qint32 Root) const
{
    Q_UNUSED(Root);
    const auto values = m_store.values(Section);
    if (!values) {
        qCDebug(lcStartup) << "settings not read:" << values.error().message;
        return Rows(1);
    }
    // An empty key gives the same single blank row as a failed read, so row 0 exists in every
    // result.
    if (values->empty())
        return Rows(1);
    Rows rows;
    rows.reserve(values->size());
    for (const auto &[name, data] : *values)
        rows.push_back({ name, data });
    return rows;
}

bool CRegSettings::SaveSetting(const QString &Section, const QString &Key, const QString &Setting)
{
    const QString name = Key == QLatin1String("*") ? QString() : Key;
    const auto stored = m_store.setValue(Section, name, Setting);
    if (!stored)
        qCWarning(lcStartup) << "setting" << Key << "not saved:" << stored.error().message;
    return stored.ok();
}

} // namespace startup
