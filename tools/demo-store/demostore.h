#pragma once

#include "platform/result.h"

#include <QDate>
#include <QString>

// Lays out a complete store drive for demonstrations and tests: the folders the client and the
// store system expect, with invented but plausible content.
//
//   PRG\     MENU.EXE (marker), DEPART (20 departments; the lists name only the first 13, those the
//            program loads), QDVERS (two versions), QDAPPEL.DBF,
//            STOCK.DBF with its index STOCK.NTX, and the companion program's master copy
//   QDQD\    PRIXLIST in the delivered 45-column layout (so a first start converts it), CATALIST,
//            PARAPROG.DBF (edition in the PROGRAM field of its second row) and the marker file
//   QDINFO\  QDINDEX, the advertisers' bulletins, their texts in a memo field
//   QDGL\    empty
//
// Everything comes from a fixed seed: the same options give the same store, except that the list
// dates are set relative to `today`, so every list state shows whatever the day.
namespace demostore {

struct Options
{
    int priceLists = 320;
    int catalogues = 36;
    int parts = 50'000;
    quint32 seed = 20040302;
    int edition = 1; // 1 French, 2 English: what PARAPROG.DBF tells the client
    QDate today = QDate::currentDate();
    QString companionProgram; // file copied as the master copy into PRG\; empty: none
};

// How many price lists of each state the store holds.
struct Summary
{
    int notActivated = 0;
    int toCome = 0;
    int toUpdate = 0;
    int current = 0;
    int catalogues = 0;
    int activatedCatalogues = 0;
    int bulletins = 0;
    int parts = 0;
};

// Builds the store in `root`, which must not exist or be empty (nothing is ever overwritten).
platform::Result<Summary> build(const QString &root, const Options &options);

// Brings the price-list table of the store in `root` to its current layout with the program's own
// conversion, as the program's first start on it does once the clerk agrees: a store that then
// starts without the question (the demo's screenshot).
platform::Result<void> convert(const QString &root);

// What the demo's transfer server offers (buildServerFolder).
struct ServerSummary
{
    int lists = 0;
    int catalogues = 0;
};

// Lays out the folder the stand-in transfer server serves for the store in `storeRoot`
// (docs/protocol.md has the layout): the three initial files; VERSIONS, with newer versions of the
// store's two programs and of this program; a small price list for every list of PRIXLIST and both
// parts of every catalogue of CATALIST; the index archive; the two program updates under the
// request parameters of QDAPPEL; and UPDATE.EXE, a script that changes nothing. `serverRoot` must
// not exist or be empty.
platform::Result<ServerSummary> buildServerFolder(const QString &storeRoot, const QString &serverRoot);

} // namespace demostore
