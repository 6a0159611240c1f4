#pragma once

#include <QString>

#include <array>
#include <vector>

namespace platform {
class SettingsStore;
}

namespace startup {

// The program's access to its settings key: all values at once, one value at a time written.
// The program makes one instance at start-up (AppState::goReg) and uses it again at exit.
class CRegSettings final
{
public:
    // Rows 0 to n-1: column 0 the value name, column 1 its data.
    using Rows = std::vector<std::array<QString, 2>>;

    explicit CRegSettings(platform::SettingsStore &store)
        : m_store(store)
    {
    }

    // Every value of the key `Section` in enumeration order. A missing or unreadable key, or one
    // without values, gives a single row whose name and data are empty. `Root` 0 is the machine's
    // settings; the store keeps no other root, so any other value reads the same key.
    Rows GetAllSettings(const QString &Section, qint32 Root = 0) const;
    // Stores `Setting` as the value `Key` of `Section`, creating the key as needed; the name "*"
    // stands for the key's unnamed default value. True when the value was stored.
    bool SaveSetting(const QString &Section, const QString &Key, const QString &Setting);

private:
    platform::SettingsStore &m_store;
};

} // namespace startup
