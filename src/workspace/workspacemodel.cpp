/*
 * Implements the setters that notify: each hands its field and its signal to assign(), so they
 * share one rule for when a change is announced.
 */
#include "workspace/workspacemodel.h"

namespace workspace {

namespace {

// Stores and announces a value only if it differs: with lngChange at 0, setting 0 is silent and
// setting 1 emits lngChangeChanged(1). A slot that writes the same value back therefore ends the
// chain instead of looping.
template <typename T, typename Signal>
void assign(WorkspaceModel *model, T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    // Stored before the signal, so a slot that calls the getter already reads the new value.
    field = value;
    emit(model->*signal)(value);
}

} // namespace

WorkspaceModel::WorkspaceModel(QObject *parent)
    : QObject(parent)
{
}

WorkspaceModel::~WorkspaceModel() = default;

void WorkspaceModel::setLngChange(qint32 value)
{
    assign(this, m_lngChange, value, &WorkspaceModel::lngChangeChanged);
}

void WorkspaceModel::setStrActiveTree(const QString &value)
{
    assign(this, m_strActiveTree, value, &WorkspaceModel::strActiveTreeChanged);
}

void WorkspaceModel::setIntListTab(qint32 value)
{
    assign(this, m_intListTab, value, &WorkspaceModel::intListTabChanged);
}

void WorkspaceModel::setIntCatTab(qint32 value)
{
    assign(this, m_intCatTab, value, &WorkspaceModel::intCatTabChanged);
}

void WorkspaceModel::setLngCatChecked(qint32 value)
{
    assign(this, m_lngCatChecked, value, &WorkspaceModel::lngCatCheckedChanged);
}

void WorkspaceModel::setTransferRunning(bool running)
{
    assign(this, m_transferRunning, running, &WorkspaceModel::transferRunningChanged);
}

void WorkspaceModel::setDownloadChoicesEnabled(bool enabled)
{
    assign(this, m_downloadChoicesEnabled, enabled, &WorkspaceModel::downloadChoicesEnabledChanged);
}

} // namespace workspace
