/*
 * Shared ground under the workspace actions: it turns record values, criteria and errors into the
 * texts and typed objects they use. setFilter and findFirst both pass their expression through
 * criteria(), so values are bound to the question marks and not pasted into the text. Failures
 * come back as results, and the caller shows them with numberAndDescription.
 */
#include "workspace/actionsupport.h"

#include "resources/strings.h"
#include "startup/modmain.h"
#include "workspace/actionhost.h"

namespace workspace {

QString ActionData::str(int n) const
{
    // A giLang between the two bases counts as French.
    return resources::loadString(
        giLang >= resources::englishBase ? resources::englishBase : resources::frenchBase, n);
}

namespace actions {

QString fieldText(const dbase::Value &value)
{
    if (value.isNull())
        return {};
    QString text = value.toString();
    qsizetype end = text.size();
    // Only trailing spaces go: "AB  " gives "AB", and a field of spaces alone gives "", so callers
    // can test isEmpty().
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

platform::Error noCurrentRecord()
{
    return platform::makeError(platform::Error::Code::NotFound,
        QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                       "operation requires a current record."));
}

dbase::Criteria criteria(const QString &expression, const QList<dbase::Value> &values)
{
    auto parsed = dbase::Criteria::parse(expression, values);
    Q_ASSERT(parsed);
    return parsed ? *parsed : dbase::Criteria();
}

platform::Result<void> setFilter(
    dbase::Recordset &rs, const QString &expression, const QList<dbase::Value> &values)
{
    return rs.setFilter(criteria(expression, values));
}

bool findFirst(dbase::Recordset &rs, const QString &expression, const QList<dbase::Value> &values)
{
    return rs.find(criteria(expression, values), dbase::Recordset::FindStart::First);
}

QString numberAndDescription(const platform::Error &error)
{
    return QStringLiteral("%1 %2").arg(startup::errorNumber(error)).arg(error.message);
}

} // namespace actions

} // namespace workspace
