/*
 * Turns the text of one SQL statement into a Statement value, or into an Unsupported error that
 * quotes the text. Parser first splits the text into tokens, then parse() looks at the first word
 * and hands the same Parser on to parseSelect and parseColumnDefinition, which share its read
 * position. These helpers return nullopt at the first token that does not fit. Nothing steps back
 * to try another reading, so parse() gives up on the whole statement then. Names are checked
 * against no table here, and column widths against no limits.
 */
#include "dbase/statement.h"

#include <QRegularExpression>

namespace dbase::statement {

using platform::Error;
using platform::makeError;

namespace {

struct Token
{
    // Word and Name are kept apart so that brackets switch off keyword matching: isWord() looks at
    // Word tokens only, so [ORDER] is a name wherever ORDER would begin a clause.
    enum class Kind { Word, Name, Text, Number, Symbol, End };
    Kind kind = Kind::End;
    QString text; // a word as written, a bracketed name without brackets, a literal without quotes
};

// A token list with one read position. The accept functions move the position only when they
// match, so optional parts can be tried in turn. tokenize() must have returned true before
// anything else is called, because peek() and take() rely on the End token it puts last.
class Parser
{
public:
    explicit Parser(const QString &text)
        : m_text(text)
    {
    }

    // Returns false for a character outside the grammar, an unclosed bracket or an unclosed quote;
    // the token list is then incomplete and has no End token.
    bool tokenize()
    {
        qsizetype i = 0;
        const qsizetype n = m_text.size();
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('[')) {
                // The first ] ends the name; there is no doubled form for a ] inside it, unlike
                // quotes in a text.
                const qsizetype close = m_text.indexOf(QLatin1Char(']'), i + 1);
                if (close < 0)
                    return false;
                m_tokens.push_back({ Token::Kind::Name, m_text.mid(i + 1, close - i - 1) });
                i = close + 1;
            } else if (c == QLatin1Char('\'')) {
                QString literal;
                ++i;
                for (;;) {
                    if (i >= n)
                        return false;
                    if (m_text.at(i) == QLatin1Char('\'')) {
                        // Two quotes in a row stand for one quote inside the text: 'it''s' gives
                        // it's. A single quote ends the literal.
                        if (i + 1 < n && m_text.at(i + 1) == QLatin1Char('\'')) {
                            literal += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    literal += m_text.at(i++);
                }
                m_tokens.push_back({ Token::Kind::Text, literal });
            } else if (c.isDigit()) {
                qsizetype j = i;
                // Dots are taken along, so 12.5 is one token, which number() later refuses because
                // it is not an int. A minus is a separate symbol, so TOP -1 fails as well.
                while (j < n && (m_text.at(j).isDigit() || m_text.at(j) == QLatin1Char('.')))
                    ++j;
                m_tokens.push_back({ Token::Kind::Number, m_text.mid(i, j - i) });
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                qsizetype j = i;
                // A dot continues a word, so an unbracketed a.b is one name, not three tokens.
                while (j < n
                    && (m_text.at(j).isLetterOrNumber() || m_text.at(j) == QLatin1Char('_')
                        || m_text.at(j) == QLatin1Char('.')))
                    ++j;
                m_tokens.push_back({ Token::Kind::Word, m_text.mid(i, j - i) });
                i = j;
            } else if (QStringLiteral("(),*=+;-").contains(c)) {
                m_tokens.push_back({ Token::Kind::Symbol, QString(c) });
                ++i;
            } else {
                return false;
            }
        }
        // Closing semicolons are dropped here. One in the middle stays in the list and makes the
        // statement fail, since no rule accepts it.
        while (!m_tokens.empty() && m_tokens.back().kind == Token::Kind::Symbol
            && m_tokens.back().text == QLatin1String(";"))
            m_tokens.pop_back();
        // A default Token has kind End. This sentinel keeps the list from being empty, which the
        // size() - 1 in peek() and take() needs.
        m_tokens.push_back({});
        return true;
    }

    const Token &peek(int ahead = 0) const
    {
        // Reads past the last token give End again, so callers can look ahead or take without
        // checking the length.
        const size_t at = qMin(m_position + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[at];
    }
    Token take() { return m_tokens[qMin(m_position++, m_tokens.size() - 1)]; }

    bool isWord(const char *word, int ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Token::Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool acceptWord(const char *word)
    {
        if (!isWord(word))
            return false;
        ++m_position;
        return true;
    }
    bool isSymbol(const char *symbol) const
    {
        return peek().kind == Token::Kind::Symbol && peek().text == QLatin1String(symbol);
    }
    bool acceptSymbol(const char *symbol)
    {
        if (!isSymbol(symbol))
            return false;
        ++m_position;
        return true;
    }
    bool atEnd() const { return peek().kind == Token::Kind::End; }

    // A table or column name: a word (not a keyword of the clause that follows) or a bracketed name.
    std::optional<QString> name()
    {
        const Token &t = peek();
        if (t.kind == Token::Kind::Name || t.kind == Token::Kind::Word) {
            if (t.kind == Token::Kind::Word && isKeyword(t.text))
                return std::nullopt;
            ++m_position;
            return t.text.trimmed();
        }
        return std::nullopt;
    }

    // A number token that does not fit an int, such as 12.5 or 99999999999, is consumed and still
    // gives nullopt.
    std::optional<int> number()
    {
        if (peek().kind != Token::Kind::Number)
            return std::nullopt;
        bool ok = false;
        const int value = take().text.toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }

    static bool isKeyword(const QString &word)
    {
        static const QStringList keywords = { QStringLiteral("SELECT"), QStringLiteral("FROM"),
            QStringLiteral("INTO"), QStringLiteral("WHERE"), QStringLiteral("ORDER"), QStringLiteral("BY"),
            QStringLiteral("TOP"), QStringLiteral("ASC"), QStringLiteral("DESC") };
        return keywords.contains(word, Qt::CaseInsensitive);
    }

private:
    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_position = 0;
};

// Reads the clauses in their fixed order and consumes the SELECT word itself. allowInto is false
// for the SELECT inside an INSERT, whose target is already named. On success every token has been
// used, so callers need no atEnd() check of their own.
std::optional<Select> parseSelect(Parser &p, bool allowInto, bool allowWhereOrder)
{
    Select select;
    if (!p.acceptWord("SELECT"))
        return std::nullopt;
    if (p.acceptWord("TOP")) {
        const auto top = p.number();
        if (!top || *top < 0)
            return std::nullopt;
        select.top = *top;
    }
    if (!p.acceptSymbol("*")) {
        do {
            // DESC is a keyword in ORDER BY but a column name here.
            if (p.isWord("DESC")) {
                select.columns << p.take().text;
                // In a do-while, continue jumps to the condition, so the comma after DESC is still
                // consumed and the list goes on.
                continue;
            }
            const auto column = p.name();
            if (!column)
                return std::nullopt;
            select.columns << *column;
        } while (p.acceptSymbol(","));
    }
    if (p.acceptWord("INTO")) {
        if (!allowInto)
            return std::nullopt;
        const auto into = p.name();
        if (!into)
            return std::nullopt;
        select.into = *into;
    }
    if (!p.acceptWord("FROM"))
        return std::nullopt;
    const auto table = p.name();
    if (!table)
        return std::nullopt;
    select.table = *table;
    if (!allowWhereOrder)
        return p.atEnd() ? std::optional<Select>(select) : std::nullopt;
    if (p.acceptWord("WHERE")) {
        Condition condition;
        if (p.isWord("DESC")) {
            condition.column = p.take().text;
        } else {
            const auto column = p.name();
            if (!column)
                return std::nullopt;
            condition.column = *column;
        }
        if (!p.acceptSymbol("="))
            return std::nullopt;
        // Only a quoted text may follow the equals sign: WHERE [A] = '5' is read, WHERE [A] = 5 is
        // refused.
        const Token literal = p.take();
        if (literal.kind != Token::Kind::Text)
            return std::nullopt;
        condition.literal = Value(literal.text);
        select.where = condition;
    }
    if (p.acceptWord("ORDER")) {
        if (!p.acceptWord("BY"))
            return std::nullopt;
        // ORDER BY a + b DESC, c gives two keys: columns a and b, descending, then c, ascending.
        // The direction belongs to the whole joined key, not to its last column.
        do {
            SortKey key;
            do {
                // In a key's place DESC is the column of that name, as [DESC] is.
                if (p.isWord("DESC")) {
                    key.columns << p.take().text;
                    continue;
                }
                const auto column = p.name();
                if (!column)
                    return std::nullopt;
                key.columns << *column;
            } while (p.acceptSymbol("+"));
            // Here a key's columns are complete, so DESC can only be the direction: ORDER BY DESC
            // DESC sorts by the column DESC, descending.
            if (p.acceptWord("DESC"))
                key.descending = true;
            else
                p.acceptWord("ASC");
            select.orderBy.push_back(key);
        } while (p.acceptSymbol(","));
    }
    // Anything left over, such as AND with a second condition, refuses the statement instead of
    // being silently ignored.
    if (!p.atEnd())
        return std::nullopt;
    return select;
}

// Reads a name, a type word and an optional size list, and maps them to a dBASE field type and
// width. Sizes are not limited here: TEXT(300) comes out with length 300, while
// checkFieldDefinition allows 254 for type C.
std::optional<FieldInfo> parseColumnDefinition(Parser &p)
{
    FieldInfo field;
    const auto name = p.name();
    if (!name)
        return std::nullopt;
    field.name = name->toUpper();
    if (p.peek().kind != Token::Kind::Word)
        return std::nullopt;
    const QString type = p.take().text.toUpper();
    std::vector<int> sizes;
    if (p.acceptSymbol("(")) {
        do {
            const auto size = p.number();
            if (!size)
                return std::nullopt;
            sizes.push_back(*size);
        } while (p.acceptSymbol(","));
        if (!p.acceptSymbol(")"))
            return std::nullopt;
    }
    if (type == QLatin1String("TEXT") || type == QLatin1String("CHAR") || type == QLatin1String("VARCHAR")) {
        if (sizes.size() > 1)
            return std::nullopt;
        field.type = 'C';
        field.length = sizes.empty() ? 254 : sizes[0];
    } else if (type == QLatin1String("MEMO")) {
        field.type = 'M';
        // The width of the block number that a record stores for a memo; TableBuilder::create
        // refuses any other.
        field.length = 10;
    } else if (type == QLatin1String("LOGICAL") || type == QLatin1String("BIT")
        || type == QLatin1String("YESNO")) {
        field.type = 'L';
        field.length = 1;
    } else if (type == QLatin1String("DATE") || type == QLatin1String("DATETIME")) {
        field.type = 'D';
        // Dates are stored as the eight digits yyyyMMdd.
        field.length = 8;
    } else if (type == QLatin1String("NUMERIC") || type == QLatin1String("DECIMAL")) {
        if (sizes.empty() || sizes.size() > 2)
            return std::nullopt;
        field.type = 'N';
        // NUMERIC(8, 2) becomes length 10 with 2 decimals; NUMERIC(5) becomes length 6 with none.
        field.decimals = sizes.size() == 2 ? sizes[1] : 0;
        // Precision counts digits; the field also holds the sign and the decimal point.
        field.length = sizes[0] + 1 + (field.decimals > 0 ? 1 : 0);
    } else if (type == QLatin1String("INTEGER") || type == QLatin1String("LONG")
        || type == QLatin1String("INT")) {
        field.type = 'N';
        // Room for -2147483648, the longest 32-bit value, at 11 characters; SMALLINT's 6 hold
        // -32768 in the same way.
        field.length = 11;
    } else if (type == QLatin1String("SMALLINT") || type == QLatin1String("SHORT")) {
        field.type = 'N';
        field.length = 6;
    } else if (type == QLatin1String("DOUBLE") || type == QLatin1String("FLOAT")) {
        field.type = 'N';
        field.length = 20;
        field.decimals = 5;
    } else {
        return std::nullopt;
    }
    // DATE(8) or MEMO(10) is refused. INTEGER(4) passes, but its size is ignored and the length
    // stays 11.
    if (!sizes.empty() && field.type != 'C' && field.type != 'N')
        return std::nullopt;
    return field;
}

Error unsupported(const QString &text)
{
    // simplified() folds line breaks and runs of blanks, so a statement spread over lines fits on
    // one line of the message.
    return makeError(
        Error::Code::Unsupported, QStringLiteral("statement not supported: %1").arg(text.simplified()));
}

} // namespace

bool isSelect(const QString &text)
{
    // The word boundary keeps a table name such as SELECTED from passing as a query. Only the
    // start is looked at, so parse() may still refuse the text.
    static const QRegularExpression select(
        QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    return select.match(text).hasMatch();
}

platform::Result<Statement> parse(const QString &text)
{
    Parser p(text);
    if (!p.tokenize())
        return unsupported(text);
    // Tested without consuming, because parseSelect expects to take SELECT itself.
    if (p.isWord("SELECT")) {
        auto select = parseSelect(p, true, true);
        if (!select)
            return unsupported(text);
        return Statement(*select);
    }
    if (p.acceptWord("INSERT")) {
        InsertSelect insert;
        if (!p.acceptWord("INTO"))
            return unsupported(text);
        const auto table = p.name();
        if (!table)
            return unsupported(text);
        insert.table = *table;
        // SELECT must follow the table name directly, so a column list or VALUES after it is
        // refused.
        auto select = parseSelect(p, false, true);
        if (!select)
            return unsupported(text);
        insert.source = *select;
        return Statement(insert);
    }
    if (p.acceptWord("ALTER")) {
        AlterAddColumn alter;
        if (!p.acceptWord("TABLE"))
            return unsupported(text);
        const auto table = p.name();
        if (!table || !p.acceptWord("ADD"))
            return unsupported(text);
        alter.table = *table;
        // COLUMN is optional, so the result is ignored: the position moves past the word if it is
        // there and stays put if not.
        p.acceptWord("COLUMN");
        const auto column = parseColumnDefinition(p);
        if (!column || !p.atEnd())
            return unsupported(text);
        alter.column = *column;
        return Statement(alter);
    }
    if (p.acceptWord("CREATE")) {
        CreateTable create;
        if (!p.acceptWord("TABLE"))
            return unsupported(text);
        const auto table = p.name();
        if (!table || !p.acceptSymbol("("))
            return unsupported(text);
        create.table = *table;
        // The body runs before the comma test, so an empty list () and a trailing comma are both
        // refused.
        do {
            const auto column = parseColumnDefinition(p);
            if (!column)
                return unsupported(text);
            create.columns.push_back(*column);
        } while (p.acceptSymbol(","));
        if (!p.acceptSymbol(")") || !p.atEnd())
            return unsupported(text);
        return Statement(create);
    }
    return unsupported(text);
}

} // namespace dbase::statement
