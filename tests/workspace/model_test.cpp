#include "workspace/workspacemodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using workspace::WorkspaceModel;

// A window that observes the model must hear every change once, and no echo of a value it already
// shows: a setter that signalled unchanged values would rebuild the trees in a loop.
TEST(WorkspaceModel, SignalsEachChangeOnceAndNothingForTheSameValue)
{
    WorkspaceModel model;
    QSignalSpy change(&model, &WorkspaceModel::lngChangeChanged);
    QSignalSpy tab(&model, &WorkspaceModel::intListTabChanged);
    QSignalSpy running(&model, &WorkspaceModel::transferRunningChanged);
    QSignalSpy choices(&model, &WorkspaceModel::downloadChoicesEnabledChanged);

    model.setLngChange(1);
    model.setLngChange(1);
    model.setLngChange(0);
    ASSERT_EQ(change.count(), 2);
    EXPECT_EQ(change.at(0).at(0).toInt(), 1);
    EXPECT_EQ(change.at(1).at(0).toInt(), 0);

    model.setIntListTab(0); // the value it starts with
    EXPECT_EQ(tab.count(), 0);
    model.setIntListTab(3);
    EXPECT_EQ(model.intListTab(), 3);
    EXPECT_EQ(tab.count(), 1);

    EXPECT_FALSE(model.transferRunning());
    EXPECT_TRUE(model.setProperty("transferRunning", true)) << "the transfer sets it as a property";
    EXPECT_TRUE(model.transferRunning());
    EXPECT_EQ(running.count(), 1);

    EXPECT_TRUE(model.downloadChoicesEnabled());
    model.setDownloadChoicesEnabled(false);
    EXPECT_EQ(choices.count(), 1);
    EXPECT_FALSE(choices.at(0).at(0).toBool());
}

} // namespace
