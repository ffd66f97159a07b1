// The one JSON string writer behind the ledger, the stored session and the upload body: its exact
// bytes, and that Qt's reader (the ledger's and the session's reader) gets the text back.
#include "core/jsonstring.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTest>

using namespace velotta;

class JsonStringTest : public QObject {
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void appendsAfterWhatIsThere();
};

void JsonStringTest::writes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("readBack"); // what a JSON reader gets from json

    const auto same = [](const char* name, const QString& text, const QByteArray& json) {
        QTest::newRow(name) << text << json << text;
    };
    same("empty", QString(), "\"\"");
    same("ride key", QStringLiteral("2024-05-01-18-30-00.fit|40000"), "\"2024-05-01-18-30-00.fit|40000\"");
    same("quotes, backslashes, slash", QStringLiteral("a\"b\\c/d"), "\"a\\\"b\\\\c/d\"");
    same("short escapes", QStringLiteral("\b\f\n\r\t"), "\"\\b\\f\\n\\r\\t\"");
    same("other controls", QString(QChar(0)) + QChar(0x01) + QChar(0x0b) + QChar(0x1f),
         "\"\\u0000\\u0001\\u000b\\u001f\"");
    same("DEL and C1 stay raw", QString(QChar(0x7f)) + QChar(0x85), "\"\x7f\xc2\x85\"");
    same("non-ASCII as UTF-8", QStringLiteral("é山🚴"), "\"\xc3\xa9\xe5\xb1\xb1\xf0\x9f\x9a\xb4\"");
    same("line and paragraph separators raw", QStringLiteral("a\u2028b\u2029c"),
         "\"a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c\"");
    same("noncharacter raw", QString(QChar(0xfffe)), "\"\xef\xbf\xbe\"");
    // Raw at the start of a string Qt's reader would drop it.
    same("byte order mark escaped", QString(QChar(0xfeff)) + QStringLiteral("a") + QChar(0xfeff),
         "\"\\ufeffa\\ufeff\"");
    same("JSON lookalike", QStringLiteral("\",\"file\":\"AAAA\"}"), "\"\\\",\\\"file\\\":\\\"AAAA\\\"}\"");

    const QString replacement(QChar(0xfffd));
    QTest::newRow("lone high surrogate")
        << QString(QChar(0xd83d)) + u'x' << QByteArray("\"\xef\xbf\xbdx\"") << replacement + u'x';
    QTest::newRow("lone low surrogate at the end")
        << u'x' + QString(QChar(0xdeb4)) << QByteArray("\"x\xef\xbf\xbd\"") << u'x' + replacement;
    QTest::newRow("high surrogate at the end")
        << QString(QChar(0xd83d)) << QByteArray("\"\xef\xbf\xbd\"") << replacement;
    QTest::newRow("swapped pair") << QString(QChar(0xdeb4)) + QChar(0xd83d)
                                  << QByteArray("\"\xef\xbf\xbd\xef\xbf\xbd\"") << replacement + replacement;
}

void JsonStringTest::writes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    QFETCH(QString, readBack);

    const QByteArray written = jsonString(text);
    QCOMPARE(written, json);

    // Valid UTF-8 with no raw control character, so a journal line stays one line.
    for (const char c : written)
        QVERIFY2(static_cast<unsigned char>(c) >= 0x20, "raw control character");
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(written));
    QVERIFY2(!utf8.hasError(), "not valid UTF-8");

    // As a string and as an object key, which is how the ledger stores ride names.
    QJsonParseError error{};
    const QJsonDocument array = QJsonDocument::fromJson("[" + written + "]", &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(array.array().at(0).toString(), readBack);
    const QJsonDocument object = QJsonDocument::fromJson("{" + written + ":1}", &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object.object().keys(), QStringList{readBack});
}

void JsonStringTest::appendsAfterWhatIsThere() {
    QByteArray out("{\"k\":");
    appendJsonString(out, u"a\nb");
    out.append(',');
    appendJsonString(out, u"");
    QCOMPARE(out, QByteArray("{\"k\":\"a\\nb\",\"\""));
}

QTEST_GUILESS_MAIN(JsonStringTest)
#include "tst_jsonstring.moc"
