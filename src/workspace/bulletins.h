#pragma once

#include "dbase/value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {
class DriveMap;
class Prompter;
}

namespace workspace {

// The advertisers' bulletins of the table QDINDEX in the bulletin folder: read whole into memory by
// SetupBulletin, in the order of ANNONCEUR+SUJET, then picked by advertiser and subject. Fields by
// position: 1 the advertiser, 4 the subject, 10 the bulletin's text (a memo). The bulletin tab
// (workspace/ui/bulletinview.h) shows these lists and the text, as plain text.
class BulletinBook final
{
public:
    // Reads QDINDEX of the folder gvRepInfo ("C:\QDINFO\") through its own short-lived connection,
    // fills the advertiser list and chooses the first advertiser and its first subject. Nothing in
    // update mode. A failure is shown ("errSetupBulletin: ", the number, a blank, the description):
    // when the table cannot be read (no folder, no table, an empty table) the lists of the last
    // load stay; when no row names an advertiser the lists end empty.
    void SetupBulletin(bool gbUpdateMode, const platform::DriveMap &drives, const QString &gvRepInfo,
        platform::Prompter &prompter);

    // The advertiser list cmbAnnonceur and the subject list cmbSujet, with the chosen items (-1: none).
    const QStringList &advertisers() const { return m_advertisers; }
    const QStringList &subjects() const { return m_subjects; }
    int chosenAdvertiser() const { return m_advertiser; }
    int chosenSubject() const { return m_subject; }
    // The text shown: the last chosen bulletin's.
    const QString &text() const { return m_text; }

    // Chooses advertiser `index`: lngSujet becomes the row of its first bulletin and the subject
    // list its bulletins' subjects; the text shown stays until a subject is chosen.
    void cmbAnnonceur_Click(int index);
    // Chooses subject `index` of the chosen advertiser and shows its bulletin's text.
    void cmbSujet_Click(int index);

    qint32 lngSujet = -1; // the row of the chosen advertiser's first bulletin; -1 none chosen

private:
    static constexpr int advertiserField = 1;
    static constexpr int subjectField = 4;
    static constexpr int textField = 10;

    std::vector<std::vector<dbase::Value>> varBulletins; // the rows, in advertiser order
    QStringList m_advertisers;
    QStringList m_subjects;
    int m_advertiser = -1;
    int m_subject = -1;
    QString m_text;
};

} // namespace workspace
