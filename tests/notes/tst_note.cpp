/*
 * Checks how a single Note is validated, stored and searched, along with the free functions
 * trimmed, utf8Length and isValidNoteUrl that deal with its text. Construction rows give raw input
 * plus either an error message or the stored fields, so one table covers accepted and refused
 * notes. The other tables drive one function each; byte counts are compared with Qt's own encoder
 * instead of written numbers. Each row builds what it needs, so rows do not depend on one another.
 */
#include "note_checks.h"

#include "note_fixtures.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

using namespace notes;
using fixtures::jan2024;
using testsupport::at;
using testsupport::msg;
using testsupport::validationMessage;

class TestNote : public QObject {
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void keepsUpdatedAtAndBodyAsGiven();
    void trimming_data();
    void trimming();
    void utf8Length_data();
    void utf8Length();
    void urlValidity_data();
    void urlValidity();
    void matches_data();
    void matches();
};

// There is no stored column for the body, because an accepted body has to come back exactly as it
// went in.
void TestNote::construction_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<std::optional<QString>>("url");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::addColumn<QString>("storedId"); // when accepted
    QTest::addColumn<QString>("storedTitle");
    QTest::addColumn<std::optional<QString>>("storedUrl");

    // Each of these syllables takes three bytes in UTF-8, 600 in all, so the rows using it also
    // show that the title limit of 200 counts UTF-16 units and not bytes.
    const QString t200(200, u'가');
    const std::optional<QString> none;
    QTest::newRow("id trimmed") << u"  abc  "_s << u"t"_s << QString() << none << QString() << u"abc"_s
                                << u"t"_s << none;
    QTest::newRow("id only spaces") << u" \t "_s << u"t"_s << QString() << none
                                    << msg(messages::idEmptyOrTooLong) << QString() << QString() << none;
    QTest::newRow("id empty") << QString() << u"t"_s << QString() << none << msg(messages::idEmptyOrTooLong)
                              << QString() << QString() << none;
    QTest::newRow("id 200") << QString(200, u'i') << u"t"_s << QString() << none << QString()
                            << QString(200, u'i') << u"t"_s << none;
    QTest::newRow("id 201") << QString(201, u'i') << u"t"_s << QString() << none
                            << msg(messages::idEmptyOrTooLong) << QString() << QString() << none;
    // The limit applies after trimming: 202 units come in, the plain space and the ideographic
    // space go, and the 200 that remain are accepted.
    QTest::newRow("id 200 with spaces around")
        << u" "_s + QString(200, u'i') + u"\u3000"_s << u"t"_s << QString() << none << QString()
        << QString(200, u'i') << u"t"_s << none;
    QTest::newRow("title 200") << u"a"_s << t200 << QString() << none << QString() << u"a"_s << t200 << none;
    QTest::newRow("title 200 with spaces around")
        << u"a"_s << u"  "_s + t200 + u"\n"_s << QString() << none << QString() << u"a"_s << t200 << none;
    QTest::newRow("title 201") << u"a"_s << t200 + u"x"_s << QString() << none << msg(messages::titleTooLong)
                               << QString() << QString() << none;
    QTest::newRow("title of 100 emoji is 200 units")
        << u"a"_s << QString(u"😀"_s).repeated(100) << QString() << none << QString() << u"a"_s
        << QString(u"😀"_s).repeated(100) << none;
    // An emoji like this one is a surrogate pair, so 101 of them exceed the limit of 200 although
    // a reader sees only 101 symbols.
    QTest::newRow("title of 101 emoji is 202 units")
        << u"a"_s << QString(u"😀"_s).repeated(101) << QString() << none << msg(messages::titleTooLong)
        << QString() << QString() << none;
    QTest::newRow("all empty") << u"a"_s << QString() << QString() << none << msg(messages::noteEmpty)
                               << QString() << QString() << none;
    // A body of nothing but white space does not count as content, even though a body is never
    // trimmed when it is stored.
    QTest::newRow("blank body, no title or link")
        << u"a"_s << u" "_s << u"   \n"_s << none << msg(messages::noteEmpty) << QString() << QString()
        << none;
    QTest::newRow("blank body, blank link")
        << u"a"_s << QString() << u"\u00a0"_s << std::optional<QString>(u"  "_s) << msg(messages::noteEmpty)
        << QString() << QString() << none;
    QTest::newRow("only a body") << u"a"_s << QString() << u"x"_s << none << QString() << u"a"_s << QString()
                                 << none;
    QTest::newRow("only a link") << u"a"_s << QString() << QString()
                                 << std::optional<QString>(u" https://a.kr "_s) << QString() << u"a"_s
                                 << QString() << std::optional<QString>(u"https://a.kr"_s);
    QTest::newRow("blank link means none")
        << u"a"_s << u"t"_s << QString() << std::optional<QString>(u" \t"_s) << QString() << u"a"_s << u"t"_s
        << none;
    QTest::newRow("body 20000") << u"a"_s << u"t"_s << QString(20000, u'b') << none << QString() << u"a"_s
                                << u"t"_s << none;
    // The body is measured as given: 20000 letters and a space make 20001 units, and no trimming
    // brings them back under the limit as it does for id and title.
    QTest::newRow("body 20000 plus trailing space")
        << u"a"_s << u"t"_s << QString(20000, u'b') + u" "_s << none << msg(messages::bodyTooLong)
        << QString() << QString() << none;
    QTest::newRow("bad link") << u"a"_s << u"t"_s << QString() << std::optional<QString>(u"ftp://a.kr"_s)
                              << msg(messages::urlInvalid) << QString() << QString() << none;
    // The link keeps its capitals in scheme, host and path, so nothing may normalise it on the way
    // in.
    QTest::newRow("link kept as typed")
        << u"a"_s << u"t"_s << QString() << std::optional<QString>(u"HTTPS://Example.com/A"_s) << QString()
        << u"a"_s << u"t"_s << std::optional<QString>(u"HTTPS://Example.com/A"_s);
    // Several rules broken at once: the first in the order wins.
    QTest::newRow("empty id before long title")
        << u""_s << t200 + u"x"_s << QString() << none << msg(messages::idEmptyOrTooLong) << QString()
        << QString() << none;
    // The title has 201 units and the body 20001, yet only the title is reported. Callers see one
    // message per attempt, so changing the order of the checks changes what they see.
    QTest::newRow("long title before long body")
        << u"a"_s << t200 + u"x"_s << QString(20001, u'b') << none << msg(messages::titleTooLong) << QString()
        << QString() << none;
    QTest::newRow("empty note before bad link")
        << u"a"_s << QString() << QString() << std::optional<QString>(u"   "_s) << msg(messages::noteEmpty)
        << QString() << QString() << none;
    QTest::newRow("long body before bad link")
        << u"a"_s << u"t"_s << QString(20001, u'b') << std::optional<QString>(u"nope"_s)
        << msg(messages::bodyTooLong) << QString() << QString() << none;
}

// The optional lets the constructor run inside the lambda, where validationMessage can catch what
// it throws. When emplace throws, the optional is left empty, and refused rows check that before
// they return.
void TestNote::construction() {
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(std::optional<QString>, url);
    QFETCH(QString, message);
    QFETCH(QString, storedId);
    QFETCH(QString, storedTitle);
    QFETCH(std::optional<QString>, storedUrl);

    std::optional<Note> note;
    QCOMPARE(validationMessage([&] { note.emplace(id, title, body, url, at(jan2024)); }), message);
    if (!message.isEmpty()) {
        QVERIFY(!note);
        return;
    }
    QVERIFY(note);
    QCOMPARE(note->id(), storedId);
    QCOMPARE(note->title(), storedTitle);
    QCOMPARE(note->body(), body);
    QCOMPARE(note->url(), storedUrl);
}

void TestNote::keepsUpdatedAtAndBodyAsGiven() {
    // The 7 extra microseconds would be lost if the time were kept in whole milliseconds, and the
    // false marks the instant as not given in UTC. Both must survive in the note.
    const auto local = Instant::fromMicrosecondsSinceEpoch(jan2024 + 7, false);
    const Note note(u"n"_s, u"제목"_s, u"   \n  둘째 줄  \n"_s, std::nullopt, local);
    QCOMPARE(note.body(), u"   \n  둘째 줄  \n"_s);
    QCOMPARE(note.updatedAt().microsecondsSinceEpoch(), jan2024 + 7);
    QVERIFY(!note.updatedAt().isUtc());

    const Note copy = note; // copies share the note and keep every field
    QCOMPARE(copy.title(), note.title());
    // Addresses are compared, not texts: equal ones mean that both notes read the same stored
    // string. This relies on body() returning a reference.
    QCOMPARE(&copy.body(), &note.body());
}

void TestNote::trimming_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii controls") << u"\t\n\v\f\r x \r\n"_s << u"x"_s;
    QTest::newRow("unicode spaces")
        << u"\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\ufeffx\u2005"_s << u"x"_s;
    QTest::newRow("inside kept") << u" a \u3000 b "_s << u"a \u3000 b"_s;
    // U+200B and U+180E are format characters in Unicode, not spaces, so both have to stay.
    QTest::newRow("zero width space is not white space") << u"\u200bx\u200b"_s << u"\u200bx\u200b"_s;
    QTest::newRow("U+180E is not white space") << u"\u180ex"_s << u"\u180ex"_s;
    // A null and an empty QString compare equal, so this row accepts either one.
    QTest::newRow("all space") << u" \u3000 "_s << QString();
}

void TestNote::trimming() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(trimmed(text), expected);
}

void TestNote::utf8Length_data() {
    QTest::addColumn<QString>("text");
    // The values sit on the edges of the UTF-8 lengths: up to 0x7F one byte, 0x80 to 0x7FF two,
    // 0x800 to 0xFFFF three. The two leading and two trailing surrogates let the mixes form pairs,
    // worth four bytes, as well as lone halves, worth three.
    const QList<QChar> alphabet = {u'a',          QChar(0x7F),   QChar(0x80),   QChar(0x7FF),
                                   QChar(0x800),  u'한',         QChar(0xFFFF), QChar(0xD83D),
                                   QChar(0xDE00), QChar(0xDBFF), QChar(0xDC00)};
    QTest::newRow("empty") << QString();
    // The lead stands at index 7 and the trail at index 8, so counting in blocks of eight cuts
    // through the pair. The right answer is 7 + 4 + 8 = 19 bytes.
    QTest::newRow("pair split across eight characters") << QString(7, u'a') + u"😀"_s + QString(8, u'b');
    // Nothing follows this lead, so the count must not look past the end for its partner: 16 + 3 =
    // 19 bytes.
    QTest::newRow("lead at the very end") << QString(16, u'a') + QChar(0xD800);
    QTest::newRow("trail at the very start") << QChar(0xDC00) + QString(16, u'a');
    // Pseudo-random mixes of every length class and of paired and lone surrogates, at lengths on
    // and around the points where the counting changes pace.
    quint32 seed = 7;
    for (qsizetype length : {1, 8, 9, 15, 16, 17, 100, 32775, 32776, 32777, 70001}) {
        QString text;
        for (qsizetype i = 0; i < length; ++i) {
            // The 32-bit seed wraps around by design and starts from a fixed number, so each run
            // tests the same texts and a failure can be repeated. It carries on from one length to
            // the next, so inserting a length changes the texts after it.
            seed = seed * 1103515245u + 12345u;
            // The index comes from the upper bits because the lowest bits of such a generator
            // repeat after a few steps; the very lowest merely alternates.
            text += alphabet[(seed >> 16) % alphabet.size()];
        }
        // addRow formats like printf, so the cast makes the argument match %lld on each platform.
        QTest::addRow("mixed %lld", qlonglong(length)) << text;
    }
}

void TestNote::utf8Length() {
    QFETCH(QString, text);
    // The reference: lone surrogates made U+FFFD, then the encoder's own count.
    QString wellFormed = text;
    // A proper pair is stepped over whole; without the extra step its trail would be visited alone
    // and replaced. For D83D D83D DE00 the first unit becomes U+FFFD and the other two stay a
    // pair, giving 3 + 4 = 7 bytes. The length is tested before the next unit is read, which
    // covers a lead at the end.
    for (qsizetype i = 0; i < wellFormed.size(); ++i) {
        const QChar c = wellFormed[i];
        if (c.isHighSurrogate() && i + 1 < wellFormed.size() && wellFormed[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            wellFormed[i] = QChar(0xFFFD);
    }
    // The namespace has to be written out, because inside this class the plain name finds the test
    // slot. U+FFFD takes three bytes, the same as utf8Length must count for a lone surrogate.
    QCOMPARE(notes::utf8Length(text), wellFormed.toUtf8().size());
}

void TestNote::urlValidity_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::newRow("http") << u"http://example.com"_s << true;
    QTest::newRow("https with path, query, fragment") << u"https://example.com/a/b?c=d#e"_s << true;
    QTest::newRow("capital scheme") << u"HTTPS://example.com"_s << true;
    QTest::newRow("mixed case scheme") << u"hTtP://example.com"_s << true;
    QTest::newRow("port") << u"http://example.com:8080/x"_s << true;
    QTest::newRow("ipv6 literal") << u"http://[::1]:80/"_s << true;
    QTest::newRow("korean host") << u"https://한국.kr/경로"_s << true;
    QTest::newRow("ftp") << u"ftp://example.com"_s << false;
    QTest::newRow("mailto") << u"mailto:a@b.kr"_s << false;
    QTest::newRow("no scheme") << u"example.com"_s << false;
    QTest::newRow("relative") << u"/path"_s << false;
    // The scheme is right, but without the two slashes there is no host part, so the link is
    // refused.
    QTest::newRow("no authority") << u"http:example.com"_s << false;
    QTest::newRow("empty host") << u"http://"_s << false;
    QTest::newRow("empty host with path") << u"http:///x"_s << false;
    // A user name in front of the host is refused even without a password.
    QTest::newRow("user") << u"http://user@example.com"_s << false;
    QTest::newRow("user and password") << u"https://user:pw@example.com"_s << false;
    QTest::newRow("space inside") << u"http://exa mple.com"_s << false;
    // White space beyond ASCII is refused in the path too; it is not quietly percent-encoded.
    QTest::newRow("ideographic space inside") << u"http://example.com/\u3000"_s << false;
    QTest::newRow("nbsp inside") << u"http://example.com/\u00a0x"_s << false;
    QTest::newRow("leading space") << u" http://example.com"_s << false;
    QTest::newRow("port not a number") << u"http://example.com:port"_s << false;
    QTest::newRow("unclosed ip literal") << u"http://[::1"_s << false;
    QTest::newRow("scheme starting with digit") << u"1http://example.com"_s << false;
    // An empty text is no valid link here, while the constructor takes a blank link as no link at
    // all.
    QTest::newRow("empty") << QString() << false;
    const QString prefix = u"https://example.com/"_s;
    // The prefix has 20 units, so 2028 letters fill the link up to 2048, the longest accepted; the
    // next row adds one more.
    QTest::newRow("2048 units") << prefix + QString(2048 - prefix.size(), u'a') << true;
    QTest::newRow("2049 units") << prefix + QString(2049 - prefix.size(), u'a') << false;
}

void TestNote::urlValidity() {
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QCOMPARE(isValidNoteUrl(url), valid);
}

void TestNote::matches_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<std::optional<QString>>("url");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("expected");
    const std::optional<QString> none;
    const std::optional<QString> link(u"https://Example.com/Docs"_s);
    QTest::newRow("empty query") << u"회의"_s << QString() << none << QString() << true;
    QTest::newRow("korean in title") << u"주간 회의록"_s << QString() << none << u"회의"_s << true;
    QTest::newRow("korean in body") << u"t"_s << u"장보기 목록"_s << none << u"보기"_s << true;
    QTest::newRow("capital query, small text")
        << u"meeting notes"_s << QString() << none << u"MEETING"_s << true;
    QTest::newRow("small query, capital text") << u"MEETING"_s << QString() << none << u"meet"_s << true;
    QTest::newRow("only in link") << u"t"_s << u"b"_s << link << u"example.com/docs"_s << true;
    QTest::newRow("not found") << u"회의"_s << u"b"_s << link << u"장보기"_s << false;
    QTest::newRow("several words as written")
        << u"a quick fox"_s << QString() << none << u"quick fox"_s << true;
    QTest::newRow("words out of order") << u"a quick fox"_s << QString() << none << u"fox quick"_s << false;
    // The note is searched as title, body and link joined by line feeds. Here that text is
    // "ab\ncd\n", which contains "b\nc"; the next row finds "d\n" because the second line feed is
    // there even without a link.
    QTest::newRow("across title and body") << u"ab"_s << u"cd"_s << none << u"b\nc"_s << true;
    QTest::newRow("across body and empty link") << u"ab"_s << u"cd"_s << none << u"d\n"_s << true;
    QTest::newRow("id is not searched") << u"t"_s << u"b"_s << none << u"note-id"_s << false;
    // The query is used as it stands, and no space comes before a title at the very start of the
    // searched text.
    QTest::newRow("query not trimmed") << u"ab"_s << QString() << none << u" ab"_s << false;
    QTest::newRow("greek capitals") << u"ΑΘΗΝΑ"_s << QString() << none << u"αθηνα"_s << true;
    QTest::newRow("accented capitals in query") << u"café"_s << QString() << none << u"CAFÉ"_s << true;
    // U+0220 is a capital whose small form is U+019E. The stray lead in front must not upset the
    // case conversion, and note and query must come out alike.
    QTest::newRow("lone surrogate before a capital, searched by itself")
        << QString(QChar(0xD920)) + u"\u0220x"_s << QString() << none << QString(QChar(0xD920)) + u"\u0220"_s
        << true;
    // Both forms of this letter are surrogate pairs, so ignoring case has to work on whole code
    // points; converting one QChar at a time would leave them different.
    QTest::newRow("astral capital") << u"\U00010400"_s << QString() << none << u"\U00010428"_s << true;
    QTest::newRow("fullwidth latin") << u"ＡＢＣ"_s << QString() << none << u"ａｂｃ"_s << true;
}

void TestNote::matches() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(std::optional<QString>, url);
    QFETCH(QString, query);
    QFETCH(bool, expected);
    // The id is the same in each row so that one row can search for it in vain. A row must supply
    // a title, a body or a link, or the constructor throws before any search takes place.
    const Note note(u"note-id"_s, title, body, url, at(jan2024));
    QCOMPARE(note.matches(query), expected);
    QCOMPARE(note.matches(query), expected); // the second search reads what the first one prepared
}

QTEST_APPLESS_MAIN(TestNote)
#include "tst_note.moc"
