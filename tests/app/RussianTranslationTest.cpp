// The Russian translation of the window texts, read from its Qt Linguist file
// and as the program loads it: every access key of an English text has one in
// its Russian text, Russian texts quote as Russian does, and they name things
// with the terms of the Russian string array.
#include "common/InterfaceLanguage.h"
#include "common/TestEnv.h"
#include "foundation/StringIds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>

namespace {

struct TsMessage {
    QString context;
    QString source;
    QString translation;
};

// The messages of the file that the program shows (not those lupdate marked
// as gone from the code); a numerus translation as its forms run together.
QList<TsMessage> ReadTsFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<TsMessage> messages;
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            message = TsMessage{context, {}, {}};
        } else if (name == u"source") {
            message.source = xml.readElementText();
        } else if (name == u"translation") {
            const auto type = xml.attributes().value(QLatin1String("type"));
            const bool shown = type != u"vanished" && type != u"obsolete";
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (shown)
                messages << message;
        }
    }
    if (xml.hasError())
        *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return messages;
}

QString TsPath() { return TestEnv::SourceDir() + QStringLiteral("/../resources/translations/pelkora_ru.ts"); }

class RussianTranslation : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        m_messages = ReadTsFile(TsPath(), &error);
        ASSERT_TRUE(error.isEmpty()) << TsPath().toStdString() << ": " << error.toStdString();
        ASSERT_GT(m_messages.size(), 100);
    }

    QList<TsMessage> m_messages;
};

// An access key is "&" followed by anything but a second "&" ("&&" shows one).
TEST_F(RussianTranslation, EveryAccessKeyOfAnEnglishTextHasOneInItsRussianText)
{
    using InterfaceLanguageDetail::MnemonicOf;
    QStringList keyless;
    int withKeys = 0;
    for (const TsMessage& m : m_messages) {
        if (MnemonicOf(m.source).isNull())
            continue;
        ++withKeys;
        if (MnemonicOf(m.translation).isNull())
            keyless << m.context + QStringLiteral(": \"") + m.source + QStringLiteral("\" -> \"") + m.translation +
                           QLatin1Char('"');
    }
    EXPECT_GT(withKeys, 50);
    EXPECT_EQ(keyless, QStringList());
}

// Russian texts quote with «»; the quotes of a rich text's markup do not count.
TEST_F(RussianTranslation, QuotesAreGuillemets)
{
    QStringList straight;
    for (const TsMessage& m : m_messages) {
        const QString shown = m.translation.contains(QLatin1Char('<'))
                                  ? QTextDocumentFragment::fromHtml(m.translation).toPlainText()
                                  : m.translation;
        if (shown.contains(QLatin1Char('"')))
            straight << m.context + QStringLiteral(": \"") + m.translation + QLatin1Char('"');
    }
    EXPECT_EQ(straight, QStringList());
}

// Where a window text and a message of the string array speak of the same
// thing, they use the same word for it.
TEST_F(RussianTranslation, WindowTextsUseTheStringArraysTerms)
{
    const ScopedRussianInterface russian;
    ASSERT_TRUE(russian.Loaded());
    const struct {
        const char* context;
        const char* source;
        int stringId;
        const char* term;  // lower case
    } cases[] = {
        // The event log is "unloaded" (выгрузка), as in the export window's title.
        {"CPelkoraDlg", "&Export Event Log...", IDS_EVENT_LOG_EXPORT, "выгруз"},
        {"CSettingsAdvanced", "&Export no more than", IDS_ERR_EVENT_LOG_ENTRIES_MIN, "выгруж"},
        {"CSettingsAdvanced", "&Include when exporting:", IDS_EVENT_LOG_EXPORT, "выгруз"},
        {"CPelkoraDlg", "Request A&ccessibility Improvement...", IDS_ASK_ACCESSIBILITY_REQUEST,
         "специальных возможностей"},
        // A denomination's amount is its face value.
        {"CPrevCashCountSel", "Display &denomination names instead of amounts", IDS_VALUE, "достоинств"},
        {"CAboutDlg", "Desktop", IDS_INSTALL_DESKTOP, "настольная версия"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString text = QCoreApplication::translate(c.context, c.source).remove(QLatin1Char('&')).toLower();
        const QString term = QString::fromUtf8(c.term);
        EXPECT_NE(text, QString::fromUtf8(c.source).remove(QLatin1Char('&')).toLower()) << "translated";
        EXPECT_TRUE(text.contains(term)) << text.toStdString();
        EXPECT_TRUE(gStrings.GetString(c.stringId).toLower().contains(term))
            << gStrings.GetString(c.stringId).toStdString();
    }
}

} // namespace
