#pragma once
// The program state the previous-counts presentations read, for their tests:
// a history database, the US dollar as the current currency, the default
// settings and the US English locale; and golden files of the output.
#include "common/TestEnv.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "storage/AppSettings.h"
#include "storage/HistoryDb.h"
#include "storage/HistoryFixtures.h"
#include "storage/HistoryReport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class HistoryReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        _DB_INIT_INFO dii = HistoryFixtures::Info(QStringLiteral("PLKRA"), QStringLiteral("1.2.3"));
        ASSERT_TRUE(m_db.Create(m_dir.filePath(QStringLiteral("h.db")), dii));
        _CURRENCY_FOTMAT_RAW format;
        QList<_DENOM_ITEM> list;
        ASSERT_EQ(GetBuiltInCurrencyData(1, &format, &list, 3), 1u);
        m_currency.SetCountry(1, FALSE, format, list);
    }

    HistoryReportContext Ctx() const
    {
        return HistoryReportContext{m_db, m_currency, m_settings, QLocale(QLocale::English, QLocale::UnitedStates)};
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Compares text with the golden file tests/storage/fixtures/history/<name>
    // (UTF-8). With PELKORA_UPDATE_GOLDEN=1 in the environment the file is
    // written instead.
    static void ExpectGolden(const QString& name, const QString& text)
    {
        const QString path = TestEnv::SourceDir() + QStringLiteral("/storage/fixtures/history/") + name;
        if (qEnvironmentVariable("PELKORA_UPDATE_GOLDEN") == QLatin1String("1")) {
            ASSERT_TRUE(HistoryFixtures::WriteFile(path, text.toUtf8()));
            return;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(text, QString::fromUtf8(f.readAll())) << "golden file " << name.toStdString();
    }

    QTemporaryDir m_dir;
    mutable CHistoryDb m_db;
    CCountryCurrency m_currency;
    _APP_SETTINGS m_settings;
};
