#include "tdssql.h"

#include "tdswire.h"

#include <algorithm>
#include <cctype>
#include <locale>
#include <stdexcept>
#include <set>

namespace tdstest::sql {

namespace {

struct Token {
    enum class Kind { Word, Quoted, String, Punct };
    Kind kind = Kind::Word;
    std::string text;   // a quoted name without its quotes
    std::string upper;  // words in capitals, for keywords
    int depth = 0;      // parentheses around the token
};

bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '@' || c == '#' || c == '$' || c >= 0x80; }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Words, quoted names, string literals and single punctuation characters;
// blanks and comments dropped.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    int depth = 0;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const unsigned char c = s[i];
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            int nested = 0;
            do {
                if (s.compare(i, 2, "/*") == 0) {
                    ++nested;
                    i += 2;
                } else if (s.compare(i, 2, "*/") == 0) {
                    --nested;
                    i += 2;
                } else {
                    ++i;
                }
            } while (i < n && nested > 0);
        } else if (c == '\'' || c == '[' || c == '"' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
            if (c == 'N' || c == 'n') ++i;  // N'...': a Unicode string
            const char close = s[i] == '[' ? ']' : s[i];
            Token t;
            t.kind = s[i] == '\'' ? Token::Kind::String : Token::Kind::Quoted;
            t.depth = depth;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    if (i + 1 < n && s[i + 1] == close) {
                        t.text.push_back(close);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text.push_back(s[i++]);
            }
            t.upper = upper(t.text);
            out.push_back(std::move(t));
        } else if (wordChar(c)) {
            Token t;
            t.depth = depth;
            while (i < n && wordChar(static_cast<unsigned char>(s[i]))) t.text.push_back(s[i++]);
            t.upper = upper(t.text);
            out.push_back(std::move(t));
        } else {
            if (c == ')') depth = std::max(0, depth - 1);
            Token t;
            t.kind = Token::Kind::Punct;
            t.text = std::string(1, static_cast<char>(c));
            t.upper = t.text;
            t.depth = depth;
            out.push_back(std::move(t));
            if (c == '(') ++depth;
            ++i;
        }
    }
    return out;
}

// Words that begin a statement, and so cannot be the name of a transaction.
const std::set<std::string>& statementWords() {
    static const std::set<std::string> words = {
        "ALTER",  "BEGIN", "BREAK",   "COMMIT", "CONTINUE", "CREATE", "DBCC",    "DECLARE", "DELETE", "DENY",
        "DROP",   "ELSE",  "END",     "EXEC",   "EXECUTE",  "FETCH",  "GO",      "GOTO",    "GRANT",  "IF",
        "INSERT", "KILL",  "MERGE",   "OPEN",   "PRINT",    "RAISERROR", "RETURN", "REVOKE", "ROLLBACK", "SAVE",
        "SELECT", "SET",   "TRUNCATE", "UPDATE", "USE",     "WAITFOR", "WHILE",   "WITH",
    };
    return words;
}

class Parser {
public:
    explicit Parser(std::vector<Token> t) : t_(std::move(t)) {}

    bool end() const { return i_ >= t_.size(); }
    const Token* peek(std::size_t k = 0) const { return i_ + k < t_.size() ? &t_[i_ + k] : nullptr; }
    bool is(const char* word, std::size_t k = 0) const {
        const Token* t = peek(k);
        return t && t->kind != Token::Kind::String && t->kind != Token::Kind::Quoted && t->upper == word;
    }
    void skip(std::size_t k = 1) { i_ += k; }

    // "TRAN", "TRANSACTION" (and "WORK" where allowed) and an optional name.
    bool tranWord(bool work) {
        if (is("TRAN") || is("TRANSACTION") || (work && is("WORK"))) {
            const bool named = !is("WORK");
            skip();
            if (named) optionalName();
            return true;
        }
        return false;
    }
    void optionalName() {
        const Token* t = peek();
        if (!t || t->kind == Token::Kind::Punct || t->kind == Token::Kind::String) return;
        if (t->kind == Token::Kind::Word && statementWords().count(t->upper)) return;
        skip();
    }
    // "IF @@TRANCOUNT > 0" (also written "> = 1" and the like is not read).
    bool tranCountGuard() {
        if (is("IF") && is("@@TRANCOUNT", 1) && peek(2) && peek(2)->text == ">" && is("0", 3)) {
            skip(4);
            return true;
        }
        return false;
    }

    // One statement the server understands, from the current token.
    std::optional<BuiltIn> builtIn() {
        BuiltIn b;
        if (is("USE")) {
            const Token* name = peek(1);
            if (!name || (name->kind != Token::Kind::Word && name->kind != Token::Kind::Quoted)) return std::nullopt;
            b.kind = BuiltIn::Kind::Use;
            b.database = name->text;
            skip(2);
            return b;
        }
        if (is("BEGIN")) {
            skip();
            if (is("DISTRIBUTED")) skip();
            if (!tranWord(false)) return std::nullopt;
            b.kind = BuiltIn::Kind::Begin;
            return b;
        }
        if (is("SET") && is("TEXTSIZE", 1)) {
            long long size = 0;
            if (!textSizeAt(1, size)) return std::nullopt;
            b.kind = BuiltIn::Kind::TextSize;
            b.value = size;
            skip(3 + (peek(2)->text == "-"));
            return b;
        }
        if (is("SET") && is("XACT_ABORT", 1) && (is("ON", 2) || is("OFF", 2))) {
            b.kind = BuiltIn::Kind::XactAbort;
            b.value = is("ON", 2);
            skip(3);
            return b;
        }
        if (is("SELECT") && is("@@TRANCOUNT", 1)) {
            skip(2);
            b.kind = BuiltIn::Kind::TranCount;
            return b;
        }
        const bool guarded = tranCountGuard();
        if (is("COMMIT") || is("ROLLBACK")) {
            b.kind = is("COMMIT") ? BuiltIn::Kind::Commit : BuiltIn::Kind::Rollback;
            b.guarded = guarded;
            skip();
            tranWord(true);
            return b;
        }
        return std::nullopt;
    }

    // The number after the TEXTSIZE at peek(k) (a '-' may precede it).
    bool textSizeAt(std::size_t k, long long& size) const {
        const bool negative = peek(k + 1) && peek(k + 1)->text == "-";
        const Token* n = peek(k + 1 + negative);
        if (!n || n->kind != Token::Kind::Word || n->text.find_first_not_of("0123456789") != std::string::npos ||
            n->text.size() > 12)
            return false;
        size = std::stoll(n->text) * (negative ? -1 : 1);
        return true;
    }

private:
    std::vector<Token> t_;
    std::size_t i_ = 0;
};

// Whether token i is the keyword w.
bool wordAt(const std::vector<Token>& tokens, std::size_t i, const char* w) {
    return i < tokens.size() && tokens[i].kind == Token::Kind::Word && tokens[i].upper == w;
}

// A USE statement at token i: the word and a database name after it.
bool useAt(const std::vector<Token>& tokens, std::size_t i) {
    return wordAt(tokens, i, "USE") && i + 1 < tokens.size() &&
           (tokens[i + 1].kind == Token::Kind::Word || tokens[i + 1].kind == Token::Kind::Quoted);
}

// A statement of a batch.
struct Statement {
    enum class Kind { Use, ExecText, Result, Other };
    std::size_t token = 0;  // where it begins
    Kind kind = Kind::Other;
    std::uint16_t code = cmd::None;  // the command its DONE carries
    std::string text;                // Use: the database; ExecText: the text the EXEC runs
};

// Whether token i is an EXEC of a string ("EXEC ('...')", "EXEC
// sp_executesql [@stmt =] N'...'"), and where that string is.
std::optional<std::size_t> execText(const std::vector<Token>& tokens, std::size_t i) {
    auto punct = [&](std::size_t k, const char* c) {
        return k < tokens.size() && tokens[k].kind == Token::Kind::Punct && tokens[k].text == c;
    };
    std::size_t k = i + 1;
    if (wordAt(tokens, k, "SP_EXECUTESQL"))
        k += punct(k + 2, "=") ? 3 : 1;
    else if (punct(k, "(") && punct(k + 2, ")"))
        ++k;
    if (k >= tokens.size() || tokens[k].kind != Token::Kind::String) return std::nullopt;
    return k;
}

// The statements of a batch, in order, up to the body of a view, procedure,
// function or trigger it makes: each begins with a statement's word at the
// outer level, and a batch that begins with another word calls a procedure.
// The words that continue a statement (the SELECT or EXEC that fills an
// INSERT, UNION SELECT, the SET of an UPDATE, ALTER TABLE's DROP, ON DELETE,
// FOR UPDATE, the permissions of GRANT) begin none; BEGIN and END of a block
// and ELSE are no statements.
std::vector<Statement> statementsOf(const std::vector<Token>& tokens) {
    std::vector<Statement> out;
    auto word = [&](std::size_t i, const char* w) { return wordAt(tokens, i, w); };
    bool afterInsert = false;  // a SELECT or EXEC here is the source of the INSERT's rows
    bool inGrant = false;      // the permissions of GRANT, REVOKE and DENY name commands
    bool inUpdate = false;     // UPDATE's own SET is still to come
    bool inAlter = false;      // ALTER's own ALTER, DROP and SET
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.depth != 0) continue;
        if (t.kind == Token::Kind::Punct && t.text == ";") afterInsert = inGrant = inUpdate = inAlter = false;
        if (t.kind != Token::Kind::Word) continue;
        const std::string& w = t.upper;
        if (i == 0 && !statementWords().count(w)) {
            out.push_back({0, Statement::Kind::Result, cmd::None, {}});
            continue;
        }
        if (inGrant) {
            if (w == "ON" || w == "TO") inGrant = false;
            continue;
        }
        if (w == "VALUES" || w == "DEFAULT") afterInsert = false;
        if (!statementWords().count(w) || w == "WITH" || w == "GO") continue;
        if (i > 0 && (word(i - 1, "ON") || word(i - 1, "FOR") || word(i - 1, "UNION") ||
                      (word(i - 1, "ALL") && word(i - 2, "UNION"))))
            continue;
        if ((afterInsert && (w == "SELECT" || w == "EXEC" || w == "EXECUTE")) || (inUpdate && w == "SET") ||
            (inAlter && (w == "ALTER" || w == "DROP" || w == "SET"))) {
            afterInsert = inUpdate = false;
            continue;
        }
        afterInsert = inUpdate = inAlter = false;
        const bool tran = word(i + 1, "TRAN") || word(i + 1, "TRANSACTION") || word(i + 1, "DISTRIBUTED");
        if (w == "END" || w == "ELSE" || (w == "BEGIN" && !tran)) continue;
        Statement s{i, Statement::Kind::Other, cmd::None, {}};
        if (w == "GRANT" || w == "REVOKE" || w == "DENY") {
            inGrant = true;
        } else if (w == "SELECT") {
            s = {i, Statement::Kind::Result, cmd::Select, {}};
        } else if (w == "EXEC" || w == "EXECUTE") {
            s = {i, Statement::Kind::Result, cmd::Execute, {}};
            if (const auto k = execText(tokens, i)) {
                s.kind = Statement::Kind::ExecText;
                s.text = tokens[*k].text;
            }
        } else if (w == "INSERT") {
            s = {i, Statement::Kind::Result, cmd::Insert, {}};
            afterInsert = true;
        } else if (w == "UPDATE" && !word(i + 1, "STATISTICS")) {
            s = {i, Statement::Kind::Result, cmd::Update, {}};
            inUpdate = true;
        } else if (w == "DELETE") {
            s = {i, Statement::Kind::Result, cmd::Delete, {}};
        } else if (w == "USE" && useAt(tokens, i)) {
            s = {i, Statement::Kind::Use, cmd::None, tokens[i + 1].text};
        } else if (w == "ALTER") {
            inAlter = true;
        } else if (w == "CREATE" || w == "DROP") {
            const bool create = w == "CREATE";
            std::size_t k = i + 1;
            while (word(k, "UNIQUE") || word(k, "CLUSTERED") || word(k, "NONCLUSTERED")) ++k;
            if (word(k, "TABLE")) s.code = create ? cmd::CreateTable : cmd::DropTable;
            else if (word(k, "INDEX")) s.code = create ? cmd::CreateIndex : cmd::DropIndex;
            else if (word(k, "DATABASE")) s.code = create ? cmd::CreateDatabase : cmd::DropDatabase;
            else if (word(k, "VIEW")) s.code = create ? cmd::CreateView : cmd::DropView;
            // The body of a view, procedure, function or trigger is the rest of the batch.
            if (create && (word(k, "VIEW") || word(k, "PROC") || word(k, "PROCEDURE") || word(k, "FUNCTION") ||
                           word(k, "TRIGGER"))) {
                out.push_back(s);
                break;
            }
        }
        out.push_back(s);
    }
    return out;
}

// Where the CREATE or ALTER of a procedure, function or trigger begins: the
// rest of the batch is its body (tokens.size() when there is none).
std::size_t moduleStart(const std::vector<Token>& tokens) {
    auto word = [&](std::size_t i, const char* w) { return wordAt(tokens, i, w); };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].depth != 0 || !(word(i, "CREATE") || word(i, "ALTER"))) continue;
        if (word(i + 1, "PROC") || word(i + 1, "PROCEDURE") || word(i + 1, "FUNCTION") || word(i + 1, "TRIGGER"))
            return i;
    }
    return tokens.size();
}


}  // namespace

std::string normalize(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        if (space && !out.empty()) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    while (!out.empty() && (out.back() == ';' || out.back() == ' ')) out.pop_back();
    return out;
}

std::optional<std::vector<BuiltIn>> builtInBatch(std::string_view batch) {
    Parser p(tokenize(batch));
    std::vector<BuiltIn> out;
    while (!p.end()) {
        if (p.peek()->kind == Token::Kind::Punct && p.peek()->text == ";") {
            p.skip();
            continue;
        }
        std::optional<BuiltIn> b = p.builtIn();
        if (!b) return std::nullopt;
        out.push_back(std::move(*b));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<BuiltIn> sessionStatements(std::string_view batch) {
    const std::vector<Token> tokens = tokenize(batch);
    const Parser p(tokens);
    std::vector<BuiltIn> out;
    auto word = [&](std::size_t i, const char* w) { return wordAt(tokens, i, w); };
    // The body of a procedure, function or trigger being made does not run.
    const std::size_t end = moduleStart(tokens);
    for (std::size_t i = 0; i < end; ++i) {
        if (tokens[i].depth != 0 || tokens[i].kind != Token::Kind::Word) continue;
        long long size = 0;
        if (word(i, "SET") && word(i + 1, "TEXTSIZE") && p.textSizeAt(i + 1, size)) {
            out.push_back({BuiltIn::Kind::TextSize, "", false, size});
        } else if (word(i, "SET") && word(i + 1, "XACT_ABORT") && (word(i + 2, "ON") || word(i + 2, "OFF"))) {
            out.push_back({BuiltIn::Kind::XactAbort, "", false, word(i + 2, "ON")});
        } else if (useAt(tokens, i)) {
            out.push_back({BuiltIn::Kind::Use, tokens[i + 1].text});
        } else if (word(i, "BEGIN")) {
            const std::size_t k = word(i + 1, "DISTRIBUTED") ? i + 2 : i + 1;
            if (word(k, "TRAN") || word(k, "TRANSACTION")) out.push_back({BuiltIn::Kind::Begin, "", false});
        } else if (word(i, "COMMIT") || word(i, "ROLLBACK")) {
            const bool guarded = i >= 4 && word(i - 4, "IF") && word(i - 3, "@@TRANCOUNT") && tokens[i - 2].text == ">" &&
                                 tokens[i - 1].text == "0";
            out.push_back({word(i, "COMMIT") ? BuiltIn::Kind::Commit : BuiltIn::Kind::Rollback, "", guarded});
        }
    }
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    static const std::locale unicode = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    const auto& letters = std::use_facet<std::ctype<wchar_t>>(unicode);
    const std::u16string x = wire::utf8ToUtf16(a), y = wire::utf8ToUtf16(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [&](char16_t c, char16_t d) {
        return letters.tolower(static_cast<wchar_t>(c)) == letters.tolower(static_cast<wchar_t>(d));
    });
}

std::optional<Refusal> useRefusal(std::string_view batch, const std::function<bool(const std::string&)>& exists) {
    const std::vector<Token> tokens = tokenize(batch);
    for (std::size_t i = moduleStart(tokens); i < tokens.size(); ++i)
        if (useAt(tokens, i)) return Refusal{154, 15, "a USE database statement is not allowed in a procedure or trigger."};
    for (const BuiltIn& b : sessionStatements(batch))
        if (b.kind == BuiltIn::Kind::Use && !exists(b.database)) return Refusal{911, 16, noDatabaseText(b.database)};
    return std::nullopt;
}

bool refusedWhole(int number) {
    switch (number) {
    case 102: case 105: case 107: case 111: case 113: case 128: case 134: case 137: case 154: case 156: case 170:
    case 207: case 209: case 911: case 8120: return true;
    default: return false;
    }
}

bool endsBatch(int number) {
    switch (number) {
    case 208: case 245: case 1205: case 8114: return true;
    default: return false;
    }
}

std::string noDatabaseText(const std::string& name) {
    return "Could not locate entry in sysdatabases for database '" + name +
           "'. No entry found with that name. Make sure that the name is entered correctly.";
}

std::vector<std::vector<Move>> usesAmong(std::string_view batch, const std::vector<Answer>& answers, bool xactAbort,
                                         const std::function<bool(const std::string&)>& exists) {
    std::vector<std::vector<Move>> moves(answers.size() + 1);
    for (const Answer& a : answers)
        if (refusedWhole(a.error)) return moves;
    using Kind = Statement::Kind;
    const std::vector<Statement> st = statementsOf(tokenize(batch));
    // Whether a statement gives rows or a row count (an EXEC of a text when a
    // statement of that text does).
    auto gives = [](const Statement& s) {
        if (s.kind != Kind::ExecText) return s.kind == Kind::Result;
        const std::vector<Statement> inner = statementsOf(tokenize(s.text));
        return std::any_of(inner.begin(), inner.end(), [](const Statement& t) { return t.kind == Kind::Result; });
    };
    auto notUse = [](const Statement& s) { return s.kind != Kind::Use; };
    std::size_t next = 0;    // the first statement not begun; the one before it is under way
    bool answered = true;    // the statement under way had its rows, its count or its error
    bool ended = false;      // an error ended the batch
    std::vector<Move> back;  // the way back of the EXEC under way, for when it ends
    // The first statement from the next one on that `pred` holds for.
    auto first = [&](auto pred) {
        std::size_t q = next;
        while (q < st.size() && !pred(st[q])) ++q;
        return q;
    };
    // The statements before q run, and q begins (its USE failing when `fails`).
    auto reach = [&](std::size_t q, std::vector<Move>& out, bool fails) {
        for (; next <= q && next < st.size(); ++next) {
            out.insert(out.end(), back.begin(), back.end());
            back.clear();
            const Statement& s = st[next];
            if (s.kind == Kind::Use && !(fails && next == q)) out.push_back({s.text});
            if (s.kind != Kind::ExecText) continue;
            // A text that uses a database that does not exist runs none of itself.
            std::vector<Move> inner;
            for (const BuiltIn& b : sessionStatements(s.text)) {
                if (b.kind != BuiltIn::Kind::Use) continue;
                if (!exists(b.database)) {
                    inner = {{b.database, true, true}};
                    break;
                }
                inner.push_back({b.database, true});
            }
            out.insert(out.end(), inner.begin(), inner.end());
            if (!inner.empty() && !inner.front().refused) back = {{"", true}};
        }
    };
    for (std::size_t k = 0; k < answers.size() && !ended; ++k) {
        const Answer& a = answers[k];
        const bool underWay = next > 0 && !answered && gives(st[next - 1]);
        if (!underWay) {
            std::size_t q = a.kind == Answer::Kind::Result ? first(gives) : first(notUse);
            const bool ownUse = a.kind == Answer::Kind::Error && q == st.size();
            if (ownUse) q = next;
            if (q < st.size()) reach(q, moves[k], ownUse);
        }
        answered = !(a.kind == Answer::Kind::Info && next > 0 && gives(st[next - 1]));
        if (a.error && (xactAbort || endsBatch(a.error))) ended = true;
    }
    if (!ended) reach(st.size(), moves.back(), false);
    moves.back().insert(moves.back().end(), back.begin(), back.end());
    return moves;
}

bool procedureCall(std::string_view batch) {
    const std::vector<Token> tokens = tokenize(batch);
    if (tokens.empty() || tokens[0].kind != Token::Kind::Word) return false;
    const std::string& first = tokens[0].upper;
    std::size_t i = 1;
    if (first == "EXEC" || first == "EXECUTE") {
        if (tokens.size() < 2 || tokens[1].kind == Token::Kind::Punct) return false;  // EXEC ('...')
        if (tokens.size() > 3 && tokens[2].text == "=") i = 3;                          // EXEC @r = p
    } else if (first.rfind("SP_", 0) != 0 && first.rfind("XP_", 0) != 0) {
        return false;
    }
    // Its arguments, and no other statement after them.
    for (; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.depth == 0 && t.kind == Token::Kind::Word && statementWords().count(t.upper)) return false;
        if (t.kind == Token::Kind::Punct && t.text == ";" && i + 1 < tokens.size()) return false;
    }
    return true;
}

std::vector<std::uint16_t> statementCommands(std::string_view batch) {
    std::vector<std::uint16_t> out;
    for (const Statement& s : statementsOf(tokenize(batch)))
        if (s.code != cmd::None) out.push_back(s.code);
    return out;
}

}  // namespace tdstest::sql
