/*
 * Translates one statement of a small SQL dialect into the database's SQL and a Plan. A
 * recursive-descent Translator reads the lexer's tokens and appends the translation to plan_.sql
 * through out_. It records on the plan the kind of statement, the one database it addresses or the
 * catalogue, the tables it names, literal parameters and insert rows. Each construct's reader
 * consumes its keyword, writes its translation and calls the readers of its parts. Errors are
 * thrown as SqlError with the server's state and message number. translate runs a fresh Translator
 * once per statement.
 */
#include "platform/odbc/Translator.h"

#include "platform/odbc/DeclaredTypes.h"
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/Lexer.h"
#include "platform/odbc/Text.h"

#include <algorithm>
#include <array>

namespace VX::Odbc {

// Each double quote is doubled, so a"b becomes "a""b" and any name stays one identifier.
std::string quoteName(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// Returned rather than thrown, so a caller throws it where the depth bound is hit.
SqlError nestedTooDeeply() {
  return SqlError("42000", 191,
                  "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into "
                  "smaller queries.");
}

namespace {

// Words that end an expression or a name list; a plain word among them is never taken as a name.
constexpr std::array<std::string_view, 44> Reserved = {
    "select", "from",  "where", "and",      "or",       "not",    "in",    "is",     "null",   "as",      "join",
    "inner",  "on",    "order", "by",       "distinct", "insert", "into",  "values", "delete", "exec",    "execute",
    "create", "drop",  "table", "database", "asc",      "desc",   "group", "having", "union",  "left",    "right",
    "outer",  "cross", "full",  "top",      "set",      "update", "case",  "when",   "like",   "between", "exists"};

// Only plain words count, so a delimited name such as "select" can still be used as a name.
bool reserved(Token const& t) {
  if (t.kind != Token::Kind::Word) return false;
  return std::any_of(Reserved.begin(), Reserved.end(), [&](std::string_view w) { return sameNoCase(t.text, w); });
}

bool startsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameNoCase(text.substr(0, prefix.size()), prefix);
}

// The prefixes are compared without case, so SQLITE_MASTER and Vx_x are caught as well.
bool internalName(std::string_view name) {
  return startsNoCase(name, "sqlite_") || startsNoCase(name, "vx_") || startsNoCase(name, "pragma_");
}

constexpr char Accepted[] =
    " The statements accepted are select, insert, delete, exec, create database, create table and drop table.";

// The catalogue views each database answers, under the names the statement uses.
struct TableRef {
  std::string sql;           // the database's name of the table or view
  // For example, sys.databases becomes temp.vx_sys_databases AS "databases", so "databases.name"
  // still resolves without an alias.
  std::string defaultAlias;  // the name a view answers to when the statement gives no alias
  std::string display;       // as written, for messages
  // True only for a table in a database's dbo schema. userTable refuses any other reference.
  bool userTable = false;
};

struct ExprInfo {
  bool column = false;
  std::string columnName;
};

class Translator {
public:
  explicit Translator(std::string_view statement) : tokens_(tokenize(statement)) {}

  Plan run() {
    Token const& t = peek();
    if (t.isWord("select"))
      select();
    else if (t.isWord("insert"))
      insert();
    else if (t.isWord("delete"))
      remove();
    else if (t.isWord("exec") || t.isWord("execute"))
      exec();
    else if (t.isWord("create"))
      create();
    else if (t.isWord("drop"))
      drop();
    else if (t.kind == Token::Kind::End)
      throw SqlError("42000", 102, "The statement is empty." + std::string(Accepted));
    else
      throw SqlError("42000", 102, "Incorrect syntax near '" + t.text + "'." + Accepted);
    // One trailing semicolon is allowed. Any token after it is a syntax error.
    accept(";");
    if (peek().kind != Token::Kind::End) syntaxError(peek());
    // plan_ is moved out, so run serves one call per Translator.
    return std::move(plan_);
  }

private:
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  Plan plan_;
  // This aliases plan_.sql, and it relies on plan_ being declared above it so that plan_ exists
  // when the reference binds. Moving or assigning out_ therefore moves or assigns plan_.sql.
  std::string& out_ = plan_.sql;
  size_t depth_ = 0;

  // One level of nesting, held while the construct that opened it is read; the reading recurses once per level,
  // so the bound keeps a hostile statement from running the stack out.
  class Nested {
  public:
    explicit Nested(Translator& translator) : depth(translator.depth_) {
      // The check comes before the increment, so depth never passes MaxNestingDepth. The
      // destructor undoes the increment even while an exception unwinds.
      if (depth == MaxNestingDepth) throw nestedTooDeeply();
      ++depth;
    }
    ~Nested() { --depth; }
    Nested(Nested const&) = delete;
    Nested& operator=(Nested const&) = delete;

  private:
    size_t& depth;
  };

  // Lookahead past the end keeps returning the last token, and next never moves beyond it, so
  // reading never leaves the vector.
  Token const& peek(size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
  Token const& next() {
    Token const& t = peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  bool accept(std::string_view symbol) {
    if (!peek().is(symbol)) return false;
    next();
    return true;
  }
  void expect(std::string_view symbol) {
    if (!accept(symbol)) syntaxError(peek(), "'" + std::string(symbol) + "'");
  }
  bool acceptWord(std::string_view word) {
    if (!peek().isWord(word)) return false;
    next();
    return true;
  }
  void expectWord(std::string_view word) {
    if (!acceptWord(word)) syntaxError(peek(), std::string(word));
  }

  [[noreturn]] static void syntaxError(Token const& t, std::string const& expected = {}) {
    std::string message = t.kind == Token::Kind::End ? "Incorrect syntax near the end of the statement."
                                                     : "Incorrect syntax near '" + t.text + "'.";
    if (!expected.empty()) message += " Expected " + expected + ".";
    throw SqlError("42000", 102, message);
  }

  // A name: delimited, or a plain word that is not a keyword.
  bool atName(size_t ahead = 0) const {
    Token const& t = peek(ahead);
    return t.kind == Token::Kind::Name || (t.kind == Token::Kind::Word && !reserved(t));
  }
  std::string name(char const* what) {
    if (!atName()) syntaxError(peek(), what);
    std::string text = next().text;
    // A delimited name can be empty or hold a zero byte, which the translated SQL could not carry.
    if (text.empty() || text.find('\0') != std::string::npos)
      throw SqlError("42000", 1038, "An object or column name is missing or empty or holds a zero character.");
    return text;
  }

  void useArena(std::string const& arena) {
    // The same database named twice passes, compared without case. A second, different database,
    // or any database after the catalogue, is refused.
    if (plan_.catalog || (!plan_.arena.empty() && !sameNoCase(plan_.arena, arena)))
      throw SqlError("42000", 0, "A statement may address only one database.");
    plan_.arena = arena;
  }

  void useCatalog() {
    if (!plan_.arena.empty()) throw SqlError("42000", 0, "A statement may address only one database.");
    plan_.catalog = true;
  }

  // db..name, db.dbo.name, db.sys.view or sys.databases.
  std::vector<std::string> dottedName(char const* what) {
    // A dot directly after a dot adds an empty part, so "db..t" yields {"db", "", "t"}.
    std::vector<std::string> parts{name(what)};
    while (accept(".")) {
      if (peek().is("."))
        parts.emplace_back();
      else
        parts.push_back(name(what));
    }
    return parts;
  }

  static std::string joined(std::vector<std::string> const& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i) out += '.';
      out += parts[i];
    }
    return out;
  }

  [[noreturn]] static void invalidObject(std::string const& display) {
    throw SqlError("42S02", 208, "Invalid object name '" + display + "'.");
  }

  TableRef tableRef() {
    std::vector<std::string> parts = dottedName("a table name");
    TableRef ref;
    ref.display = joined(parts);
    // Two-part sys.databases is the only form without a database. Every other name needs three
    // parts with the first and last not empty.
    if (parts.size() == 2 && sameNoCase(parts[0], "sys") && sameNoCase(parts[1], "databases")) {
      useCatalog();
      ref.sql = "temp.vx_sys_databases";
      ref.defaultAlias = "databases";
      return ref;
    }
    if (parts.size() != 3 || parts[0].empty() || parts[2].empty()) invalidObject(ref.display);
    std::string const& schema = parts[1];
    if (sameNoCase(schema, "sys")) {
      if (sameNoCase(parts[2], "databases")) {
        useCatalog();
        ref.sql = "temp.vx_sys_databases";
        ref.defaultAlias = "databases";
      } else if (sameNoCase(parts[2], "objects") || sameNoCase(parts[2], "columns")) {
        useArena(parts[0]);
        bool objects = sameNoCase(parts[2], "objects");
        ref.sql = objects ? "temp.vx_sys_objects" : "temp.vx_sys_columns";
        ref.defaultAlias = objects ? "objects" : "columns";
      } else {
        invalidObject(ref.display);
      }
      return ref;
    }
    // The engine's own tables and the driver's (the stored procedures among them) are system objects that no
    // statement of the dialect reads or writes.
    if (!schema.empty() && !sameNoCase(schema, "dbo")) invalidObject(ref.display);
    if (internalName(parts[2])) {
      // A drop gets the server's message for a missing table, not the one for an invalid object.
      if (plan_.kind == Plan::Kind::DropTable)
        throw SqlError(
            "42S02", 3701,
            "Cannot drop the table '" + ref.display + "', because it does not exist or you do not have permission.");
      invalidObject(ref.display);
    }
    useArena(parts[0]);
    ref.userTable = true;
    // The table lives in the database's own file, attached as main.
    ref.sql = "main." + quoteName(parts[2]);
    // The name is kept folded for matching without case, alongside its written form for messages.
    plan_.objects.emplace_back(foldCase(parts[2]), ref.display);
    return ref;
  }

  TableRef userTable(char const* action) {
    TableRef ref = tableRef();
    if (!ref.userTable)
      throw SqlError("42000", 0, "The catalogue view '" + ref.display + "' cannot be " + action + ".");
    return ref;
  }

  void select() {
    expectWord("select");
    out_ += "SELECT ";
    if (acceptWord("distinct")) out_ += "DISTINCT ";
    bool first = true;
    do {
      if (!first) out_ += ", ";
      first = false;
      selectItem();
    } while (accept(","));
    if (acceptWord("from")) {
      out_ += " FROM ";
      tableSource();
      for (;;) {
        if (acceptWord("inner")) {
          // "inner" must be followed by "join". A bare "join" is an inner join as well.
          if (!peek().isWord("join")) syntaxError(peek(), "join");
        }
        if (!acceptWord("join")) break;
        out_ += " JOIN ";
        tableSource();
        expectWord("on");
        out_ += " ON ";
        condition();
      }
    }
    if (acceptWord("where")) {
      out_ += " WHERE ";
      condition();
    }
    if (acceptWord("order")) {
      expectWord("by");
      out_ += " ORDER BY ";
      bool firstKey = true;
      do {
        if (!firstKey) out_ += ", ";
        firstKey = false;
        expression();
        if (acceptWord("desc"))
          out_ += " DESC";
        else if (acceptWord("asc"))
          out_ += " ASC";
      } while (accept(","));
    }
  }

  // Every result column gets its name here: the alias, else the column as written, else none, as the
  // server names an unnamed computed column.
  void selectItem() {
    if (accept("*")) {
      out_ += "*";
      return;
    }
    // The form t.* keeps the qualifier quoted and adds no alias.
    if (atName() && peek(1).is(".") && peek(2).is("*")) {
      out_ += quoteName(next().text);
      next();
      next();
      out_ += ".*";
      return;
    }
    ExprInfo e = expression();
    // A computed item without an alias gets an empty name, so it is written AS "".
    std::string columnName = e.column ? e.columnName : std::string();
    if (acceptWord("as")) {
      if (peek().kind == Token::Kind::String) {
        columnName = next().text;
        checkName(columnName);
      } else
        columnName = name("an alias");
    } else if (atName() && !peek().isWord("from")) {
      columnName = next().text;
    }
    // Every item gets an explicit AS, so the result column names never depend on how the engine
    // names expressions.
    out_ += " AS ";
    out_ += quoteName(columnName);
  }

  void tableSource() {
    TableRef ref = tableRef();
    out_ += ref.sql;
    std::string alias;
    if (acceptWord("as"))
      alias = name("an alias");
    else if (atName())
      alias = next().text;
    // A catalogue view takes its default alias when none is given. A user table without an alias
    // gets none.
    if (alias.empty()) alias = ref.defaultAlias;
    if (!alias.empty()) {
      out_ += " AS ";
      out_ += quoteName(alias);
    }
  }

  // Precedence comes from the call chain: condition joins conjunctions with OR, and a conjunction
  // joins negations with AND. So a or b and c reads as a or (b and c).
  void condition() {
    conjunction();
    while (acceptWord("or")) {
      out_ += " OR ";
      conjunction();
    }
  }

  void conjunction() {
    negation();
    while (acceptWord("and")) {
      out_ += " AND ";
      negation();
    }
  }

  void negation() {
    if (acceptWord("not")) {
      // Each "not" and each parenthesis holds one nesting level while its inner part is read,
      // which bounds the recursion.
      Nested level(*this);
      out_ += "NOT ";
      negation();
      return;
    }
    if (accept("(")) {
      Nested level(*this);
      out_ += "(";
      condition();
      expect(")");
      out_ += ")";
      return;
    }
    predicate();
  }

  void predicate() {
    expression();
    static constexpr std::string_view comparisons[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
    for (auto op : comparisons) {
      if (accept(op)) {
        out_ += ' ';
        // "!=" is written as "<>".
        out_ += op == "!=" ? "<>" : op;
        out_ += ' ';
        expression();
        return;
      }
    }
    if (acceptWord("is")) {
      out_ += acceptWord("not") ? " IS NOT NULL" : " IS NULL";
      expectWord("null");
      return;
    }
    bool negated = acceptWord("not");
    // After an expression, only a comparison, is [not] null or [not] in may follow. A bare
    // expression is not a condition.
    if (!acceptWord("in")) syntaxError(peek(), negated ? "in" : "a comparison");
    out_ += negated ? " NOT IN (" : " IN (";
    expect("(");
    bool first = true;
    do {
      if (!first) out_ += ", ";
      first = false;
      expression();
    } while (accept(","));
    expect(")");
    out_ += ")";
  }

  void literal(std::string text) {
    // String literals become numbered parameters, so their quotes never reach the SQL text. The
    // second literal writes ?2.
    plan_.params.push_back(Value::ofText(std::move(text)));
    out_ += '?';
    out_ += std::to_string(plan_.params.size());
  }

  // Nested expressions are read by recursion through expression, function and cast; what does not recurse is
  // read in helpers of its own, so that a level of nesting holds little of the stack.
  ExprInfo expression() {
    Token const& t = peek();
    if (t.is("(")) {
      next();
      Nested level(*this);
      out_ += '(';
      expression();
      expect(")");
      out_ += ')';
      return {};
    }
    // A word directly followed by "(" is a function call. null is excluded, so "null (" stays a
    // value.
    if (t.kind == Token::Kind::Word && !t.isWord("null") && peek(1).is("(")) {
      function();
      return {};
    }
    return operand();
  }

  ExprInfo operand() {
    Token const& t = peek();
    ExprInfo info;
    if (t.kind == Token::Kind::String) {
      literal(next().text);
    } else if (t.kind == Token::Kind::Number) {
      out_ += next().text;
    } else if (t.is("-") && peek(1).kind == Token::Kind::Number) {
      next();
      out_ += '-';
      out_ += next().text;
    } else if (t.isWord("null")) {
      next();
      out_ += "NULL";
    } else if (atName()) {
      std::string first = next().text;
      if (accept(".")) {
        std::string column = name("a column name");
        out_ += quoteName(first);
        out_ += '.';
        out_ += quoteName(column);
        info.columnName = column;
      } else {
        out_ += quoteName(first);
        info.columnName = first;
      }
      info.column = true;
    } else {
      syntaxError(t, "an expression");
    }
    return info;
  }

  void function() {
    Nested level(*this);
    std::string fn = foldCase(next().text);
    expect("(");
    // cast reads its own arguments and its closing parenthesis through castType.
    if (fn == "cast") {
      cast();
      return;
    }
    if (fn == "count" && accept("*")) {
      expect(")");
      out_ += "count(*)";
      return;
    }
    // The name is checked before any argument is read. The argument count is checked after the
    // closing parenthesis.
    requireBuiltIn(fn);
    out_ += fn;
    out_ += '(';
    size_t arguments = 0;
    if (!peek().is(")")) {
      do {
        if (arguments++) out_ += ", ";
        expression();
      } while (accept(","));
    }
    expect(")");
    out_ += ')';
    checkArguments(fn, arguments);
  }

  static void requireBuiltIn(std::string const& fn) {
    if (fn != "concat" && fn != "max" && fn != "min" && fn != "count")
      throw SqlError("42000", 195, "'" + fn + "' is not a recognized built-in function name.");
  }

  static void checkArguments(std::string const& fn, size_t arguments) {
    if (fn == "concat" && (arguments < 2 || arguments > 254))
      throw SqlError("42000", 189, "The concat function requires 2 to 254 arguments.");
    if (fn != "concat" && arguments != 1)
      throw SqlError("42000", 174, "The " + fn + " function requires 1 argument(s).");
  }

  // cast(x as nvarchar(n)) is the one conversion the dialect has: a number's exact text, cut to n characters.
  void cast() {
    out_ += "vx_text(";
    expression();
    castType();
  }

  void castType() {
    expectWord("as");
    Token const& type = peek();
    bool text = type.isWord("nvarchar") || type.isWord("varchar") || type.isWord("nchar") || type.isWord("char");
    if (!text)
      throw SqlError("42000", 0, "Only a cast to nvarchar or varchar is supported, not to '" + type.text + "'.");
    next();
    // Without a length the text is cut at 30 characters. max writes -1, which vx_text takes as no
    // cut.
    long long length = 30;
    if (accept("(")) {
      if (acceptWord("max")) {
        length = -1;
      } else if (peek().kind == Token::Kind::Number) {
        length = std::stoll(next().text);
      } else {
        syntaxError(peek(), "a length");
      }
      expect(")");
    }
    expect(")");
    out_ += ", ";
    out_ += std::to_string(length);
    out_ += ')';
  }

  // A plain value of an insert row or a procedure call. A number goes into a column as the text it is written
  // in: a number column converts it as it would the number, and a text column keeps it as written.
  bool plainValue(Value& value, bool numberAsText) {
    Token const& t = peek();
    auto number = [&](std::string digits) {
      // Insert rows pass true and keep the digits as text marked bareNumber. Procedure arguments
      // pass false and get a number.
      value = numberAsText ? Value::ofText(std::move(digits)) : Value::ofNumber(digits);
      value.bareNumber = numberAsText;
    };
    if (t.kind == Token::Kind::String) {
      value = Value::ofText(next().text);
    } else if (t.kind == Token::Kind::Number) {
      number(next().text);
    } else if (t.is("-") && peek(1).kind == Token::Kind::Number) {
      next();
      number("-" + next().text);
    } else if (t.isWord("null")) {
      next();
      value = Value();
    } else {
      return false;
    }
    return true;
  }

  [[noreturn]] static void tooManyRows() {
    throw SqlError("42000", 10738,
                   "The number of row value expressions in the INSERT statement exceeds the maximum allowed number "
                   "of 1000 row values.");
  }

  [[noreturn]] static void tooManyParameters() {
    throw SqlError("42000", 8003,
                   "The incoming request has too many parameters. The server supports a maximum of " +
                       std::to_string(MaxParameters) +
                       " parameters. Reduce the number of parameters and resend the request.");
  }

  static void checkArity(size_t columns, size_t values) {
    if (columns == 0 || columns == values) return;
    if (columns > values)
      throw SqlError("21S01", 109,
                     "There are more columns in the INSERT statement than values specified in the VALUES clause. "
                     "The number of values in the VALUES clause must match the number of columns specified in the "
                     "INSERT statement.");
    throw SqlError("21S01", 110,
                   "There are fewer columns in the INSERT statement than values specified in the VALUES clause. "
                   "The number of values in the VALUES clause must match the number of columns specified in the "
                   "INSERT statement.");
  }

  // Rows of plain values are bound one row at a time to one prepared statement; anything else is sent as text.
  bool plainRows(size_t columns) {
    // The position after "values" is saved, so that a row holding anything but plain values can be
    // read again as expressions.
    size_t start = pos_;
    std::vector<Value> values;
    size_t rows = 0;
    size_t width = columns;
    do {
      expect("(");
      size_t count = 0;
      do {
        Value v;
        // A parameter marker: its value comes from the application's binding when the statement runs.
        if (accept("?")) {
          if (plan_.markers.size() == MaxParameters) tooManyParameters();
          // The marker records the index in values of the slot that the application's binding
          // fills.
          plan_.markers.push_back(values.size());
          values.push_back(std::move(v));
          ++count;
          continue;
        }
        if (!plainValue(v, true)) {
          // Nothing has been written to out_ yet, so rewinding pos_ and clearing the markers
          // undoes everything this attempt did.
          pos_ = start;
          plan_.markers.clear();
          return false;
        }
        values.push_back(std::move(v));
        ++count;
      } while (accept(","));
      expect(")");
      // Without a column list, the first row sets the width that every later row must match. With
      // a list, every row must match the list.
      if (width == 0) width = count;
      if (columns)
        checkArity(columns, count);
      else if (count != width)
        throw SqlError("42000", 10709,
                       "The number of columns for each row in a table value constructor must be "
                       "the same.");
      // The check comes after each row, so reading stops as soon as the row count passes
      // MaxInsertRows.
      if (++rows > MaxInsertRows) tooManyRows();
    } while (accept(","));
    plan_.rowwise = true;
    plan_.insertRows = rows;
    plan_.insertColumns = width;
    plan_.params = std::move(values);
    // One row of markers, such as VALUES (?,?,?) for width 3, is prepared once. Each row of params
    // is bound to it in turn.
    rowMarkers(width);
    return true;
  }

  void rowMarkers(size_t width) {
    out_ += " VALUES (";
    for (size_t i = 0; i < width; ++i) out_ += i ? ",?" : "?";
    out_ += ')';
  }

  void insert() {
    expectWord("insert");
    acceptWord("into");
    plan_.kind = Plan::Kind::Insert;
    TableRef ref = userTable("changed");
    // The table just read by userTable is the last entry of objects.
    plan_.table = plan_.objects.back().first;
    out_ += "INSERT INTO ";
    out_ += ref.sql;
    size_t columns = 0;
    if (accept("(")) {
      out_ += " (";
      do {
        if (columns++) out_ += ", ";
        std::string column = name("a column name");
        out_ += quoteName(column);
        plan_.insertColumnNames.push_back(std::move(column));
      } while (accept(","));
      expect(")");
      out_ += ')';
    }
    expectWord("values");
    if (plainRows(columns)) return;
    // Other rows are computed first, so that their values are checked against the columns as plain ones are.
    std::string head = std::move(out_);
    out_ = "VALUES ";
    size_t rows = 0;
    size_t width = 0;
    do {
      if (rows) out_ += ", ";
      // The count is checked before each row is read, so a statement with too many rows fails at
      // row MaxInsertRows + 1.
      if (++rows > MaxInsertRows) tooManyRows();
      expect("(");
      out_ += '(';
      size_t count = 0;
      do {
        if (count++) out_ += ", ";
        expression();
      } while (accept(","));
      expect(")");
      out_ += ')';
      checkArity(columns, count);
      if (width == 0)
        width = count;
      else if (count != width)
        throw SqlError("42000", 10709,
                       "The number of columns for each row in a table value constructor must be "
                       "the same.");
    } while (accept(","));
    plan_.values = std::move(out_);
    // The saved INSERT head is restored, and the same marker row as for plain rows is appended.
    out_ = std::move(head);
    rowMarkers(width);
    plan_.rowwise = true;
    plan_.insertRows = rows;
    plan_.insertColumns = width;
  }

  void remove() {
    expectWord("delete");
    acceptWord("from");
    plan_.kind = Plan::Kind::Delete;
    TableRef ref = userTable("changed");
    out_ += "DELETE FROM ";
    out_ += ref.sql;
    if (acceptWord("where")) {
      out_ += " WHERE ";
      condition();
    }
  }

  void exec() {
    // Consumes "exec" or "execute", whichever run saw.
    next();
    plan_.kind = Plan::Kind::Exec;
    std::vector<std::string> parts = dottedName("a procedure name");
    // Only db.dbo.name or db..name is accepted. Any other shape reads as an unknown procedure.
    if (parts.size() != 3 || parts[0].empty() || parts[2].empty() || !(parts[1].empty() || sameNoCase(parts[1], "dbo")))
      throw SqlError("42000", 2812, "Could not find stored procedure '" + joined(parts) + "'.");
    plan_.arena = parts[0];
    plan_.procedure = parts[2];
    // A call may have no arguments at all.
    if (peek().kind == Token::Kind::End || peek().is(";")) return;
    do {
      Value v;
      if (!plainValue(v, false)) syntaxError(peek(), "a string, a number or null as a procedure argument");
      plan_.arguments.push_back(std::move(v));
    } while (accept(","));
  }

  void create() {
    next();
    if (acceptWord("database")) {
      plan_.kind = Plan::Kind::CreateDatabase;
      // A single name only: a dotted name leaves its dot to run, which reports a syntax error.
      plan_.arena = name("a database name");
      return;
    }
    expectWord("table");
    plan_.kind = Plan::Kind::CreateTable;
    TableRef ref = userTable("created");
    plan_.objectName = ref.display;
    out_ += "CREATE TABLE ";
    out_ += ref.sql;
    out_ += " (";
    expect("(");
    size_t count = 0;
    do {
      if (count++) out_ += ", ";
      out_ += quoteName(name("a column name"));
      out_ += ' ';
      // count was already incremented, so the first column reports position #1.
      columnType(count);
      if (acceptWord("not")) {
        expectWord("null");
        out_ += " NOT NULL";
      } else {
        // An explicit null is accepted and writes nothing.
        acceptWord("null");
      }
    } while (accept(","));
    expect(")");
    out_ += ')';
  }

  // Text columns compare without case, as the server's default collation does; the declared type is kept so
  // that a column's length reads back as its display size.
  void columnType(size_t position) {
    Token const& t = peek();
    std::string type = t.kind == Token::Kind::Word ? foldCase(t.text) : std::string();
    // Only a word can name a type. For any other token, the empty type finds nothing, and the
    // message shows the token as written.
    DeclaredType const* declared = declaredType(type);
    if (!declared)
      throw SqlError(
          "42000", 2715,
          "Column, parameter, or variable #" + std::to_string(position) + ": Cannot find data type " + t.text + ".");
    bool text = declared->text;
    next();
    out_ += type;
    if (accept("(")) {
      // The database's type names take no "max": the bare name already means any length.
      if (text && acceptWord("max")) {
        expect(")");
      } else {
        if (peek().kind != Token::Kind::Number) syntaxError(peek(), "a length");
        out_ += '(';
        out_ += next().text;
        if (accept(",")) {
          if (peek().kind != Token::Kind::Number) syntaxError(peek(), "a scale");
          out_ += ',';
          out_ += next().text;
        }
        expect(")");
        out_ += ')';
      }
    }
    // COLLATE NOCASE folds only ASCII letters, as foldCase does.
    if (text) out_ += " COLLATE NOCASE";
  }

  void drop() {
    next();
    expectWord("table");
    plan_.kind = Plan::Kind::DropTable;
    TableRef ref = userTable("dropped");
    plan_.objectName = ref.display;
    out_ += "DROP TABLE ";
    out_ += ref.sql;
  }
};

}  // namespace

// Each statement gets a fresh Translator, so no depth, position or plan state carries over.
Plan translate(std::string_view statement) { return Translator(statement).run(); }

}  // namespace VX::Odbc
