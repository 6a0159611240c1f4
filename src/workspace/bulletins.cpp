/*
 * Holds the whole bulletin table in memory, so choosing an advertiser or a subject needs no
 * further reading. A load replaces the rows, collects the advertisers from them and then runs the
 * two choice handlers, the advertiser's first, because the subject's handler counts from the row
 * the other one found. A read that fails returns before the old rows and lists are touched.
 */
#include "workspace/bulletins.h"

#include "dbase/connection.h"
#include "dbase/recordset.h"
#include "platform/drivemap.h"
#include "platform/prompter.h"
#include "startup/modmain.h"

namespace workspace {

namespace {

QString valueText(const dbase::Value &value)
{
    return value.isNull() ? QString() : value.toString();
}

// The rows of QDINDEX in advertiser order, or why they cannot be had.
platform::Result<std::vector<std::vector<dbase::Value>>> readBulletins(const QString &folder)
{
    if (folder.isEmpty())
        return platform::makeError(platform::Error::Code::NotFound, QStringLiteral("Path not found"));
    auto connection = dbase::Connection::open(folder);
    if (!connection)
        return connection.error();
    auto rs = (*connection)
                  ->openRecordset(QStringLiteral("SELECT * FROM QDINDEX ORDER BY ANNONCEUR+SUJET"),
                      dbase::CursorType::ForwardOnly, dbase::LockType::ReadOnly);
    if (!rs)
        return rs.error();
    // An empty table becomes an error here, so the caller can count on at least one row.
    if ((*rs)->recordCount() == 0)
        return platform::makeError(platform::Error::Code::NotFound,
            QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                           "operation requires a current record."));
    // The rows are indexed by fixed positions up to 10, so a row needs at least 11 fields; this
    // one check covers every later access.
    if ((*rs)->fieldCount() <= 10)
        return platform::makeError(platform::Error::Code::Corrupt,
            QStringLiteral("QDINDEX has %1 fields; the bulletin's text is the 11th")
                .arg((*rs)->fieldCount()));
    (*rs)->moveFirst();
    return (*rs)->getRows();
}

} // namespace

void BulletinBook::SetupBulletin(bool gbUpdateMode, const platform::DriveMap &drives,
    const QString &gvRepInfo, platform::Prompter &prompter)
{
    if (gbUpdateMode)
        return;
    const auto report = [&prompter](int number, const QString &description) {
        prompter.message(QStringLiteral("errSetupBulletin: %1 %2").arg(number).arg(description), QString(),
            platform::Prompter::Buttons::Ok);
    };
    auto rows = readBulletins(drives.resolve(gvRepInfo));
    if (!rows) {
        report(startup::errorNumber(rows.error()), rows.error().message);
        return;
    }
    varBulletins = std::move(*rows);

    m_advertisers.clear();
    m_subjects.clear();
    m_advertiser = -1;
    m_subject = -1;
    lngSujet = -1;
    QString previous;
    for (const auto &row : varBulletins) {
        const dbase::Value &advertiser = row[advertiserField];
        // Comparing with the last name is enough because the rows come sorted: A, A, B gives A, B.
        // As previous starts empty, leading rows with an empty advertiser are skipped like the
        // Null ones.
        if (advertiser.isNull() || advertiser.toString() == previous)
            continue;
        previous = advertiser.toString();
        m_advertisers.append(previous);
    }
    if (m_advertisers.isEmpty()) {
        report(380, QStringLiteral("Invalid property value"));
        return;
    }
    cmbAnnonceur_Click(0);
    cmbSujet_Click(0);
}

void BulletinBook::cmbAnnonceur_Click(int index)
{
    lngSujet = -1;
    m_subjects.clear();
    m_subject = -1;
    if (index < 0 || index >= m_advertisers.size())
        return;
    m_advertiser = index;
    const QString &chosen = m_advertisers[index];
    for (std::size_t row = 0; row < varBulletins.size(); ++row) {
        const dbase::Value &advertiser = varBulletins[row][advertiserField];
        if (advertiser.isNull() || advertiser.toString() != chosen)
            continue;
        // Kept at the first match, since subject n is later read n rows below it.
        if (lngSujet == -1)
            lngSujet = qint32(row);
        m_subjects.append(valueText(varBulletins[row][subjectField]));
    }
}

void BulletinBook::cmbSujet_Click(int index)
{
    if (index < 0 || index >= m_subjects.size() || lngSujet < 0)
        return;
    // The advertiser's rows lie side by side, so an offset finds the bulletin: lngSujet 7 and
    // index 2 read row 9.
    const std::size_t row = std::size_t(lngSujet) + std::size_t(index);
    if (row >= varBulletins.size())
        return;
    m_subject = index;
    m_text = valueText(varBulletins[row][textField]);
}

} // namespace workspace
