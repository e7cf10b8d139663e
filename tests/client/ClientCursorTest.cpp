// Result cursors built from replies played in memory, and cursors built by the caller.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/kvl.h"
#include "client/kvl_cursor.h"
#include "client/kvl_framing.h"
#include "tests/client/ClientMemoryPeer.h"

namespace {

using clienttest::Bytes;
using clienttest::Cell;
using clienttest::chunkPayload;
using clienttest::cursorPayload;
using clienttest::field;
using clienttest::MemoryPeer;
using clienttest::packet;
using clienttest::putBe32;
using clienttest::Reply;

Reply result(std::uint32_t rows, std::uint32_t columns, Bytes payload, std::uint8_t flags = 0) {
  Reply reply;
  reply.rows = rows;
  reply.columns = columns;
  reply.flags = flags;
  reply.payload = std::move(payload);
  return reply;
}

std::vector<std::vector<Cell>> numberedRows(int first, int count) {
  std::vector<std::vector<Cell>> rows;
  for (int i = first; i < first + count; ++i) {
    std::string a = "a" + std::to_string(i);
    std::string b = "b" + std::to_string(i);
    rows.push_back({Cell(a.c_str()), Cell(b.c_str())});
  }
  return rows;
}

class ClientCursor : public ::testing::Test {
 protected:
  KvlCursor* select(const std::vector<Reply>& replies) {
    for (const Reply& reply : replies) peer_.queue(packet(reply));
    return kvl_select(peer_.connection(), "SELECT;");
  }
  MemoryPeer peer_;
};

// Row 0 reads the column names even when there are no rows, so field(cursor, 0, 2) gives "name"
// while the result is already at its end.
TEST_F(ClientCursor, EmptyResultIsAtItsEndAndStillNamesItsColumns) {
  KvlCursor* cursor = select({result(0, 2, cursorPayload({1, 3}, {}, {"id", "name"}))});
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(kvl_cursor_is_eof(cursor), 1);
  EXPECT_EQ(kvl_cursor_column_count(cursor), 2);
  EXPECT_EQ(field(cursor, 0, 2), "name");
  // A zero-row result has no row 1, so the field call answers nullptr instead of reading past the
  // payload.
  EXPECT_EQ(kvl_cursor_field(cursor, 1, 1), nullptr);
  EXPECT_EQ(kvl_cursor_field(cursor, -1, 1), nullptr);  // the current row of an empty result
  kvl_cursor_free(cursor);
}

TEST_F(ClientCursor, NullAndEmptyTextAreDifferent) {
  KvlCursor* cursor = select({result(1, 3, cursorPayload({3, 3, 3}, {{nullptr, "", "x"}}, {"n", "e", "x"}))});
  ASSERT_NE(cursor, nullptr);
  std::uint32_t length = 0;
  // A NULL field answers nullptr and sets the length to KVL_NULL_LENGTH, while the empty text in
  // column 2 answers a pointer with length 0; only the length tells the two apart.
  EXPECT_EQ(kvl_cursor_field(cursor, 1, 1, &length), nullptr);
  EXPECT_EQ(length, KVL_NULL_LENGTH);
  EXPECT_NE(kvl_cursor_field(cursor, 1, 2, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(field(cursor, -1, 3), "x");
  // The duplicate of an empty text is nullptr as well, so a nullptr from kvl_cursor_field_dup
  // alone does not mean the field is NULL.
  EXPECT_EQ(kvl_cursor_field_dup(cursor, 1, 2), nullptr);
  char buffer[8] = "keep";
  // Copying a NULL field answers nullptr, as duplicating an empty one does.
  EXPECT_EQ(kvl_cursor_field_copy(cursor, 1, 1, buffer, sizeof buffer), nullptr);
  kvl_cursor_free(cursor);
}

TEST_F(ClientCursor, RowidColumnIsHiddenAndReachedByItsOwnNumber) {
  // With kvlReplyRowid the first payload column carries the row id: three types, names and table
  // names are sent, yet the cursor reports two columns and numbers them from the one after it, so
  // column 1 is "n".
  KvlCursor* cursor = select({result(
      2, 3,
      cursorPayload({1, 1, 3}, {{"7", "10", "ten"}, {"8", "20", "twenty"}}, {"rowid", "n", "word"}, {"", "t", "t"}),
      kvlReplyRowid | kvlReplyTableNames)});
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(kvl_cursor_column_count(cursor), 2);
  EXPECT_EQ(field(cursor, 0, 1), "n");
  // Row -2 reads the table names sent with kvlReplyTableNames; the hidden column's own entry is
  // the empty first one.
  EXPECT_EQ(field(cursor, -2, 2), "t");
  EXPECT_EQ(field(cursor, 2, 1), "20");
  // KVL_ROWID_COLUMN reaches the hidden column by its own number, and kvl_cursor_field_rowid reads
  // it as a number, so row 1's "7" gives 7.
  EXPECT_EQ(field(cursor, 2, KVL_ROWID_COLUMN), "8");
  EXPECT_EQ(kvl_cursor_field_rowid(cursor, 1), 7);
  // Column 2 is "word", whose type 3 is the third entry of the types, because the hidden column's
  // type is skipped too.
  EXPECT_EQ(kvl_cursor_column_type(cursor, 2), 3);
  // There are only two visible columns, so the type of column 3 answers -1.
  EXPECT_EQ(kvl_cursor_column_type(cursor, 3), -1);
  kvl_cursor_free(cursor);
}

TEST_F(ClientCursor, WithoutTableNamesTheirLengthIsNull) {
  KvlCursor* cursor = select({result(1, 1, cursorPayload({1}, {{"1"}}, {"n"}))});
  std::uint32_t length = 0;
  // Without kvlReplyTableNames row -2 answers nullptr and reports KVL_NULL_LENGTH, the same way a
  // NULL field does.
  EXPECT_EQ(kvl_cursor_field(cursor, -2, 1, &length), nullptr);
  EXPECT_EQ(length, KVL_NULL_LENGTH);
  // Without kvlReplyRowid there is no hidden column, so its number reads nothing.
  EXPECT_EQ(kvl_cursor_field(cursor, 1, KVL_ROWID_COLUMN), nullptr);
  kvl_cursor_free(cursor);
}

TEST_F(ClientCursor, ChunkedResultFindsRowsOnEitherSideOfEveryBoundary) {
  // Three kvlReplyPartial replies of 10 rows each, closed by endOfResult, join into one 30-row
  // result.
  KvlCursor* cursor =
      select({result(10, 2, cursorPayload({3, 3}, numberedRows(1, 10), {"a", "b"}), kvlReplyPartial),
              result(10, 2, chunkPayload(numberedRows(11, 10)), kvlReplyPartial),
              result(10, 2, chunkPayload(numberedRows(21, 10)), kvlReplyPartial), clienttest::endOfResult()});
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(kvl_cursor_row_count(cursor), 30);
  // Rows 10/11 and 20/21 stand on the two chunk boundaries and 1 and 30 at the ends; visiting them
  // out of order checks lookups that jump backward across chunks as well as forward.
  for (int row : {30, 10, 11, 1, 20, 21, 2}) {
    EXPECT_EQ(field(cursor, row, 1), "a" + std::to_string(row));
    EXPECT_EQ(field(cursor, row, 2), "b" + std::to_string(row));
  }
  // Every partial chunk was acknowledged with code 25, and nothing was left unread.
  ASSERT_EQ(peer_.sent().size(), 32u + 4 + 8 + 3 * 32);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(peer_.sent()[44 + 32 * i + 9], kvlAckNextChunk);
  // Nothing unread means the endOfResult reply was consumed as well.
  EXPECT_EQ(peer_.unread(), 0u);
  kvl_cursor_free(cursor);
}

// Fields are found through groups of 16 that share a start; a chunk whose group holds more than
// 32 KiB keeps an end of 32 bits for every field instead. Both kinds side by side, NULL and empty
// fields on group boundaries, and the first reply's names moved with its data.
TEST_F(ClientCursor, FieldsAreFoundThroughEitherIndexOnEverySideOfAGroup) {
  std::vector<std::vector<std::string>> texts;
  // rowsFrom records every expected text in texts, in row order, while it builds the cells: a is
  // NULL on multiples of 8 and empty on other multiples of 3, b is NULL on multiples of 5, and the
  // row at index wideRow of this call gets 40000 'w' characters, more than 32 KiB.
  const auto rowsFrom = [&texts](int first, int count, std::size_t wideRow) {
    std::vector<std::vector<Cell>> rows;
    for (int i = first; i < first + count; ++i) {
      std::string a = i % 8 == 0 ? "<null>" : i % 3 == 0 ? "" : "a" + std::to_string(i);
      std::string b = static_cast<std::size_t>(i - first) == wideRow ? std::string(40000, 'w')
                      : i % 5 == 0                                     ? "<null>"
                                                                       : "b" + std::to_string(i);
      texts.push_back({a, b});
      // The marker "<null>" becomes a NULL cell here, and stays in texts as the text the field
      // helper is compared against for a NULL field.
      rows.push_back({a == "<null>" ? Cell(nullptr) : Cell(a.c_str()), b == "<null>" ? Cell(nullptr) : Cell(b.c_str())});
    }
    return rows;
  };
  // SIZE_MAX matches no index, so the first and third replies carry no wide field.
  const std::size_t none = SIZE_MAX;
  // In the second reply index 11 is row 41 + 11 = 52, so the chunk of rows 41 to 60 is the one
  // that needs the 32-bit ends, between two chunks that keep the grouped index.
  KvlCursor* cursor =
      select({result(40, 2, cursorPayload({3, 3}, rowsFrom(1, 40, none), {"a", "b"}, {"t", "u"}),
                     kvlReplyPartial | kvlReplyTableNames),
              result(20, 2, chunkPayload(rowsFrom(41, 20, 11)), kvlReplyPartial),
              result(33, 2, chunkPayload(rowsFrom(61, 33, none)), kvlReplyPartial), clienttest::endOfResult()});
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(field(cursor, 0, 2), "b");
  EXPECT_EQ(field(cursor, -2, 1), "t");
  ASSERT_EQ(kvl_cursor_row_count(cursor), 93);
  // Walking from row 93 down to 1 crosses every chunk and group boundary backward; row 24, for
  // example, must read NULL in column 1 and row 3 the empty text.
  for (int row = 93; row >= 1; --row) {
    for (int column = 1; column <= 2; ++column) {
      EXPECT_EQ(field(cursor, row, column), texts[static_cast<std::size_t>(row - 1)][column - 1])
          << row << "," << column;
    }
  }
  kvl_cursor_free(cursor);
}

TEST_F(ClientCursor, SeekMovesAsTheTableSays) {
  KvlCursor* cursor = select({result(5, 2, cursorPayload({3, 3}, numberedRows(1, 5), {"a", "b"}))});
  ASSERT_NE(cursor, nullptr);
  // Each step gives the seek target, the value the seek returns, and the current row and eof flag
  // expected afterwards; the steps run in order on one cursor.
  struct Step {
    int target, result, current, eof;
  } steps[] = {
      {KVL_SEEK_LAST, 1, 5, 0},
      {KVL_SEEK_NEXT, 0, 5, 1},
      {KVL_SEEK_FIRST, 1, 1, 0},
      {KVL_SEEK_NEXT, 1, 2, 0},
      {KVL_SEEK_PREVIOUS, 1, 1, 0},
      {KVL_SEEK_PREVIOUS, 1, 0, 0},
      {-7, 0, 0, 0},
      {3, 1, 3, 0},
      {6, 0, 3, 1},
  };
  // Traced: LAST lands on 5; NEXT past it returns 0, stays on 5 and sets eof; PREVIOUS from row 1
  // still succeeds onto row 0; the target -7 fails without moving or setting eof, while 6, one
  // past the five rows, fails, keeps row 3 and sets eof.
  for (const Step& step : steps) {
    EXPECT_EQ(kvl_cursor_seek(cursor, step.target), step.result) << step.target;
    EXPECT_EQ(kvl_cursor_current_row(cursor), step.current) << step.target;
    EXPECT_EQ(kvl_cursor_is_eof(cursor), step.eof) << step.target;
  }
  // Row 0 as the current row reads the column names.
  kvl_cursor_seek(cursor, KVL_SEEK_FIRST);
  kvl_cursor_seek(cursor, KVL_SEEK_PREVIOUS);
  EXPECT_EQ(field(cursor, -1, 2), "b");
  kvl_cursor_free(cursor);
}

TEST_F(ClientCursor, GettersConvertTextAndFallBackForNullOrEmpty) {
  KvlCursor* cursor =
      select({result(1, 6,
                     cursorPayload({1, 1, 2, 3, 3, 3}, {{" 42", "-9000000000", "2.5e3", nullptr, "", "hello"}},
                                   {"i", "big", "d", "n", "e", "s"}))});
  ASSERT_NE(cursor, nullptr);
  // The leading space in " 42" is accepted, and the NULL column 4 returns the caller's default of
  // -1.
  EXPECT_EQ(kvl_cursor_field_int(cursor, 1, 1, -1), 42);
  EXPECT_EQ(kvl_cursor_field_int64(cursor, 1, 2, 0), -9000000000LL);
  // -9000000000 does not fit in 32 bits, so the int getter clamps it to INT32_MIN while the int64
  // getter returns it whole.
  EXPECT_EQ(kvl_cursor_field_int(cursor, 1, 2, 0), INT32_MIN);
  EXPECT_DOUBLE_EQ(kvl_cursor_field_double(cursor, 1, 3, 0), 2500.0);
  EXPECT_EQ(kvl_cursor_field_int(cursor, 1, 4, -1), -1);
  // An empty text is not a number, so the double getter returns the given default of 1.5.
  EXPECT_DOUBLE_EQ(kvl_cursor_field_double(cursor, 1, 5, 1.5), 1.5);
  // The caller owns the copy and releases it with std::free.
  char* copy = kvl_cursor_field_dup(cursor, 1, 6);
  EXPECT_STREQ(copy, "hello");
  std::free(copy);
  char small[4] = {'x', 'x', 'x', 'x'};
  // A 4-byte buffer holds three characters and the NUL, so "hello" is cut to "hel".
  EXPECT_STREQ(kvl_cursor_field_copy(cursor, 1, 6, small, 4), "hel");
  char untouched[2] = {'u', 'u'};
  // A zero-length buffer answers nullptr and leaves even its first byte unwritten.
  EXPECT_EQ(kvl_cursor_field_copy(cursor, 1, 6, untouched, 0), nullptr);
  EXPECT_EQ(untouched[0], 'u');
  // Column 3 was sent with type 2 and keeps class 2; column 7 is past the six columns, so it
  // answers -1.
  EXPECT_EQ(kvl_cursor_column_type_class(cursor, 3), 2);
  EXPECT_EQ(kvl_cursor_column_type_class(cursor, 6), 3);
  EXPECT_EQ(kvl_cursor_column_type_class(cursor, 7), -1);
  kvl_cursor_free(cursor);
}

TEST_F(ClientCursor, TypeClassesKeepOneTwoAndFourAndFoldEveryOtherCode) {
  const std::vector<std::uint32_t> types = {1, 2, 3, 4, 5, 0, 0xFFFFFFFFu};
  KvlCursor* cursor = select({result(0, 7, cursorPayload(types, {}, {"a", "b", "c", "d", "e", "f", "g"}))});
  ASSERT_NE(cursor, nullptr);
  // classes is indexed by column number: columns 0 and 8 lie outside the seven and answer -1,
  // types 1, 2, 3 and 4 keep their own class, and 5, 0 and 0xFFFFFFFF all fold into class 3.
  const int classes[] = {-1, 1, 2, 3, 4, 3, 3, 3, -1};
  for (int column = 0; column <= 8; ++column) {
    EXPECT_EQ(kvl_cursor_column_type_class(cursor, column), classes[column]) << column;
  }
  // 0xFFFFFFFF read back as a signed int is -1, so here -1 is column 7's stored code and not the
  // out-of-range answer.
  EXPECT_EQ(kvl_cursor_column_type(cursor, 7), -1) << "the code itself passes unchanged";
  kvl_cursor_free(cursor);
}

TEST_F(ClientCursor, ErrorReplyGivesNoCursor) {
  Reply error;
  error.code = 7010;
  // The error reply's payload becomes the connection's message text and its code the error code;
  // kvl_select returns no cursor.
  error.payload = Bytes{'b', 'a', 'd'};
  EXPECT_EQ(select({error}), nullptr);
  EXPECT_EQ(kvl_error_code(peer_.connection()), 7010);
  EXPECT_STREQ(kvl_error_message(peer_.connection()), "bad");
}

// Each reply below announces more than its payload holds, or contradicts the reply before it.
TEST_F(ClientCursor, MalformedResultsAreRefusedAsWrongPacketSize) {
  // good is a valid one-row, two-column payload; each variant below breaks one thing in its own
  // copy of it.
  Bytes good = cursorPayload({3, 3}, {{"ab", "cd"}}, {"x", "y"});
  Bytes unterminated = good;
  unterminated.resize(4 * 2 + 4 * 2 + 2);  // the second name loses its NUL and everything after
  Bytes longField = good;
  longField[15] = 200;  // the second length runs past the data
  // chunkLengths is a complete one-row, two-column chunk body, two big-endian lengths of 1
  // followed by "a" and "b", so the chunk cases fail only on what contradicts the first reply.
  Bytes chunkLengths;
  putBe32(chunkLengths, 1);
  putBe32(chunkLengths, 1);
  chunkLengths.push_back('a');
  chunkLengths.push_back('b');
  Bytes hugeField = good;
  // 0xFEFEFEFE is 4278124286, above INT32_MAX (2147483647).
  for (int i = 8; i < 12; ++i) hugeField[i] = 0xFE;  // far beyond the payload, and above INT32_MAX
  struct Case {
    const char* what;
    std::vector<Reply> replies;
  } cases[] = {
      {"rows times columns overflow", {result(0x40000000u, 0x40000000u, good)}},
      {"types past the payload", {result(0, 9, good)}},
      {"lengths past the payload", {result(5, 2, good)}},
      {"name without its NUL", {result(1, 2, unterminated)}},
      {"lengths past the data", {result(1, 2, longField)}},
      {"a field above INT32_MAX", {result(1, 2, hugeField)}},
      {"rowid flag without columns", {result(0, 0, {}, kvlReplyRowid)}},
      {"chunk with another column count", {result(1, 2, good, kvlReplyPartial), result(1, 1, chunkLengths)}},
      {"chunk with another rowid flag",
       {result(1, 2, good, kvlReplyPartial), result(1, 2, chunkLengths, kvlReplyRowid)}},
      {"table names past the payload", {result(1, 2, good, kvlReplyTableNames)}},
  };
  // Each case gets its own MemoryPeer, so one case's error cannot carry into the next; in the
  // first case, 0x40000000 times 0x40000000 is 2^60 cells, far past 32 bits.
  for (const Case& c : cases) {
    MemoryPeer peer;
    for (const Reply& reply : c.replies) peer.queue(packet(reply));
    EXPECT_EQ(kvl_select(peer.connection(), "SELECT;"), nullptr) << c.what;
    EXPECT_EQ(kvl_error_code(peer.connection()), 840) << c.what;
    EXPECT_STREQ(kvl_error_message(peer.connection()), "Wrong PACKET SIZE received from the server") << c.what;
  }
}

TEST_F(ClientCursor, ServerSideCursorFetchesItsNextRowsOnDemandAndEndsAtTheServersEnd) {
  KvlCursor* cursor =
      select({result(2, 2, cursorPayload({3, 3}, numberedRows(1, 2), {"a", "b"}), kvlReplyServerCursor)});
  ASSERT_NE(cursor, nullptr);
  // A server-side cursor does not know its total, so the row count is -1, and SEEK_LAST fails with
  // 0 instead of fetching the rest.
  EXPECT_EQ(kvl_cursor_row_count(cursor), -1);
  EXPECT_EQ(kvl_cursor_seek(cursor, KVL_SEEK_LAST), 0);
  EXPECT_EQ(kvl_cursor_seek(cursor, KVL_SEEK_NEXT), 1);
  peer_.sent().clear();
  peer_.queue(packet(result(1, 2, chunkPayload(numberedRows(3, 1)))));
  // Moving past the held rows sends the next-chunk command, whose code is byte 8 of the packet
  // header, and reads the one queued row 3.
  EXPECT_EQ(kvl_cursor_seek(cursor, KVL_SEEK_NEXT), 1);
  EXPECT_EQ(peer_.sent()[8], kvlCommandNextChunk);
  EXPECT_EQ(field(cursor, -1, 2), "b3");
  peer_.queue(packet(clienttest::endOfResult()));
  // The endOfResult reply ends the walk: NEXT returns 0 and eof is set.
  EXPECT_EQ(kvl_cursor_seek(cursor, KVL_SEEK_NEXT), 0);
  EXPECT_EQ(kvl_cursor_is_eof(cursor), 1);
  // The server holds nothing more of it: nothing to close.
  peer_.sent().clear();
  kvl_cursor_free(cursor);
  EXPECT_TRUE(peer_.sent().empty());
}

TEST_F(ClientCursor, AServerSideCursorFreedBeforeItsEndIsClosedOnTheServer) {
  KvlCursor* cursor =
      select({result(2, 2, cursorPayload({3, 3}, numberedRows(1, 2), {"a", "b"}), kvlReplyServerCursor)});
  ASSERT_NE(cursor, nullptr);
  peer_.sent().clear();
  // An empty Reply is queued as the server's answer to the close; unread() of 0 afterwards shows
  // it was read.
  peer_.queue(packet(Reply{}));
  kvl_cursor_free(cursor);
  // Exactly one 32-byte packet goes out, carrying the close command, and the connection no longer
  // records an open cursor.
  ASSERT_EQ(peer_.sent().size(), 32u);
  EXPECT_EQ(peer_.sent()[8], kvlCommandCloseCursor);
  EXPECT_EQ(peer_.unread(), 0u);
  EXPECT_EQ(peer_.connection()->openCursor, nullptr);
}

// An error reply, and a chunk the stream ends in the middle of.
struct ChunkFailure {
  const char* what;
  Bytes replies;
  bool lost;
};

// The server error is a Reply with code 1 and the message "integer overflow"; the cut case is a
// valid two-row chunk packet with its last 3 bytes removed, so the stream ends inside it.
std::vector<ChunkFailure> chunkFailures() {
  Reply overflow;
  overflow.code = 1;
  const std::string message = "integer overflow";
  overflow.payload.assign(message.begin(), message.end());
  Bytes cut = packet(result(2, 2, chunkPayload(numberedRows(3, 2))));
  cut.resize(cut.size() - 3);
  return {{"server error", packet(overflow), false}, {"stream cut short", cut, true}};
}

// A failed next chunk is no end: the rows that arrived are read, then every seek answers the
// failure again, with the error fields telling it.
TEST_F(ClientCursor, AServerSideCursorsFailedChunkIsAFailureNotTheEnd) {
  for (const ChunkFailure& c : chunkFailures()) {
    MemoryPeer peer;
    peer.queue(packet(result(2, 2, cursorPayload({3, 3}, numberedRows(1, 2), {"a", "b"}), kvlReplyServerCursor)));
    KvlCursor* cursor = kvl_select(peer.connection(), "SELECT;");
    ASSERT_NE(cursor, nullptr) << c.what;
    // The first NEXT moves onto row 2 using the rows already held, so only the second NEXT needs
    // the chunk that fails.
    EXPECT_EQ(kvl_cursor_seek(cursor, KVL_SEEK_NEXT), 1) << c.what;
    peer.queue(c.replies);
    for (int again = 0; again < 2; ++again) {
      // The error is cleared before each seek, so a non-zero code afterwards shows that the seek
      // reported the failure again.
      kvl_clear_error(peer.connection());
      EXPECT_EQ(kvl_cursor_seek(cursor, KVL_SEEK_NEXT), -1) << c.what;
      EXPECT_NE(kvl_error_code(peer.connection()), 0) << c.what;
      EXPECT_EQ(kvl_connection_lost(peer.connection()), c.lost ? 1 : 0) << c.what;
      if (!c.lost) {
        EXPECT_EQ(kvl_error_code(peer.connection()), 1);
        EXPECT_STREQ(kvl_error_message(peer.connection()), "integer overflow");
      }
    }
    // The cursor is not at its end and still stands on row 2, whose b text is "b2".
    EXPECT_EQ(kvl_cursor_is_eof(cursor), 0) << c.what;
    EXPECT_EQ(field(cursor, -1, 2), "b2") << c.what;
    // The server gave the result up (or the stream is gone): nothing to close.
    peer.sent().clear();
    kvl_cursor_free(cursor);
    EXPECT_TRUE(peer.sent().empty()) << c.what;
  }
}

// Splits a sent byte stream into packets and takes byte 8 of each header, the command byte the
// tests above also read directly.
std::vector<std::uint8_t> commandsSent(const Bytes& stream) {
  std::vector<std::uint8_t> commands;
  for (const clienttest::Packet& sent : clienttest::packets(stream)) commands.push_back(sent.header[8]);
  return commands;
}

// The server answers command 11 from whatever result it holds now: before another request
// leaves, the rest of the kept result is read into its cursor. A chunk failing then is the
// cursor's; the request fails with it only when the stream was lost.
TEST_F(ClientCursor, AnotherRequestReadsTheRestOfAKeptResultFirst) {
  struct Case {
    const char* what;
    std::vector<Bytes> drained;  // the replies to command 11, then the request's own
    int executed;
    std::vector<std::uint8_t> commands;
    std::vector<std::string> rows;
    int last;  // the seek past them
  };
  // row3 answers the first command 11; the second command 11 gets the end of the result, the
  // server error or the cut chunk.
  const Bytes row3 = packet(result(1, 2, chunkPayload(numberedRows(3, 1))));
  const Bytes end = packet(clienttest::endOfResult());
  const std::vector<ChunkFailure> failures = chunkFailures();
  // Traced: a whole read sends 11, 11 and then the UPDATE's own command 3, and execute returns 0;
  // after the server error the UPDATE still goes out, but the seek past b3 returns -1; with the
  // stream cut, execute returns -1 and the UPDATE never leaves.
  const Case cases[] = {
      {"read whole", {row3, end, packet(Reply{})}, 0, {11, 11, 3}, {"b1", "b2", "b3"}, 0},
      {"server error", {row3, failures[0].replies, packet(Reply{})}, 0, {11, 11, 3}, {"b1", "b2", "b3"}, -1},
      {"stream cut short", {row3, failures[1].replies}, -1, {11, 11}, {"b1", "b2", "b3"}, -1},
  };
  for (const Case& c : cases) {
    MemoryPeer peer;
    peer.queue(packet(result(2, 2, cursorPayload({3, 3}, numberedRows(1, 2), {"a", "b"}), kvlReplyServerCursor)));
    KvlCursor* cursor = kvl_select(peer.connection(), "SELECT;");
    ASSERT_NE(cursor, nullptr) << c.what;
    peer.sent().clear();
    for (const Bytes& reply : c.drained) peer.queue(reply);
    EXPECT_EQ(kvl_execute(peer.connection(), "UPDATE;"), c.executed) << c.what;
    if (c.executed == 0) {
      EXPECT_EQ(kvl_error_code(peer.connection()), 0) << c.what;
    }
    EXPECT_EQ(commandsSent(peer.sent()), c.commands) << c.what;
    EXPECT_EQ(peer.unread(), 0u) << c.what;
    // Whatever happened to the chunks, the connection no longer holds the result open once the
    // request returns.
    EXPECT_EQ(peer.connection()->openCursor, nullptr) << c.what;
    peer.sent().clear();
    // The cursor still stands on row 1; seeking NEXT until it stops reads the drained rows without
    // sending anything, as the empty sent() at the end checks.
    std::vector<std::string> rows{field(cursor, -1, 2)};
    int moved = 0;
    while ((moved = kvl_cursor_seek(cursor, KVL_SEEK_NEXT)) == 1) rows.push_back(field(cursor, -1, 2));
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(moved, c.last) << c.what;
    kvl_cursor_free(cursor);
    EXPECT_TRUE(peer.sent().empty()) << c.what;
  }
}

// A forward walk of a kept result holds its first reply (the column names live there) and the
// chunk it stands in; the rows of the chunks behind it are gone.
TEST_F(ClientCursor, AServerSideWalkGivesTheChunksBehindItBack) {
  KvlCursor* cursor =
      select({result(2, 2, cursorPayload({3, 3}, numberedRows(1, 2), {"a", "b"}), kvlReplyServerCursor)});
  ASSERT_NE(cursor, nullptr);
  // Four two-row chunks holding rows 3 to 10, then endOfResult, are queued for the walk to fetch
  // one at a time.
  for (int first = 3; first <= 9; first += 2) peer_.queue(packet(result(2, 2, chunkPayload(numberedRows(first, 2)))));
  peer_.queue(packet(clienttest::endOfResult()));
  for (int row = 2; row <= 10; ++row) {
    ASSERT_EQ(kvl_cursor_seek(cursor, KVL_SEEK_NEXT), 1);
    EXPECT_EQ(field(cursor, -1, 1), "a" + std::to_string(row));
    // The first reply plus the chunk holding the current row make at most two.
    EXPECT_LE(cursor->chunkCount, 2u);
  }
  EXPECT_EQ(kvl_cursor_seek(cursor, KVL_SEEK_NEXT), 0);
  // After the end, rows 0 and 1 still read from the kept first reply, row 5 from a chunk that was
  // given back answers nullptr, and row 10 from the last chunk still reads.
  EXPECT_EQ(field(cursor, 0, 2), "b");
  EXPECT_EQ(field(cursor, 1, 1), "a1");
  EXPECT_EQ(kvl_cursor_field(cursor, 5, 1), nullptr);
  EXPECT_EQ(field(cursor, 10, 2), "b10");
  kvl_cursor_free(cursor);
}

TEST(ClientLocalCursor, RowsAddedPastTheCapacityAreKept) {
  const int types[] = {1, 3};
  const char* names[] = {"n", nullptr};
  // The cursor has no connection; types and names are given per column, and the nullptr name reads
  // as the empty text at row 0.
  KvlCursor* cursor = kvl_cursor_create(nullptr, 2, 2, types, names);
  ASSERT_NE(cursor, nullptr);
  // Before any row is added there is no current row; after the first add it becomes 1.
  EXPECT_EQ(kvl_cursor_current_row(cursor), -1);
  for (int i = 1; i <= 5; ++i) {
    std::string n = std::to_string(i);
    // Row 3 passes a nullptr value for column 2, which is stored as NULL; row 4 passes "t" with
    // length 0 and reads back empty, so the length decides how many bytes are kept.
    const void* values[] = {n.c_str(), i == 3 ? nullptr : "t"};
    const int lengths[] = {static_cast<int>(n.size()), i == 4 ? 0 : 1};
    // Five rows go into a cursor created with 2 as its second argument, and all five read back.
    ASSERT_EQ(kvl_cursor_add_row(cursor, values, lengths), 1);
  }
  EXPECT_EQ(kvl_cursor_current_row(cursor), 1);
  EXPECT_EQ(kvl_cursor_row_count(cursor), 5);
  EXPECT_EQ(field(cursor, 0, 2), "");
  EXPECT_EQ(field(cursor, 5, 1), "5");
  EXPECT_EQ(field(cursor, 3, 2), "<null>");
  EXPECT_EQ(field(cursor, 4, 2), "");
  // The int getter converts the text "2" just as it does for received rows.
  EXPECT_EQ(kvl_cursor_field_int(cursor, 2, 1, 0), 2);
  EXPECT_EQ(kvl_cursor_column_type(cursor, 2), 3);
  kvl_cursor_free(cursor);
}

TEST(ClientLocalCursor, CreationNeedsColumnsTypesAndNames) {
  const int types[] = {1};
  const char* names[] = {"n"};
  // A negative second argument, zero columns and a null type array each refuse creation; with 0 as
  // the second argument and one column, creation succeeds and the cursor starts at eof.
  EXPECT_EQ(kvl_cursor_create(nullptr, -1, 1, types, names), nullptr);
  EXPECT_EQ(kvl_cursor_create(nullptr, 0, 0, types, names), nullptr);
  EXPECT_EQ(kvl_cursor_create(nullptr, 0, 1, nullptr, names), nullptr);
  KvlCursor* cursor = kvl_cursor_create(nullptr, 0, 1, types, names);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(kvl_cursor_is_eof(cursor), 1);
  kvl_cursor_free(cursor);
}

TEST(ClientLocalCursor, RowsCannotBeAddedToAQueryResult) {
  MemoryPeer peer;
  peer.queue(packet(result(0, 1, cursorPayload({1}, {}, {"n"}))));
  KvlCursor* cursor = kvl_select(peer.connection(), "SELECT;");
  ASSERT_NE(cursor, nullptr);
  const void* values[] = {"1"};
  const int lengths[] = {1};
  // A cursor returned by kvl_select refuses kvl_cursor_add_row with 0.
  EXPECT_EQ(kvl_cursor_add_row(cursor, values, lengths), 0);
  kvl_cursor_free(cursor);
}

}  // namespace
