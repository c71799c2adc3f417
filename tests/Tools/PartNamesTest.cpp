// A part named in any of its usual forms finds the pin data of its device and package.

#include "Tools/XilinxPinoutLoader.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace {

XilinxPinoutLoader& Shipped() { return XilinxPinoutLoader::Shared(); }

std::optional<QString> LowerKey(const QString& part) {
    std::optional<QString> key = Shipped().FindCsv(part, QStringLiteral("embedded:"));
    if (key) key = key->toLower();
    return key;
}

TEST(PartNames, AnOrderingCodeFindsTheDevicesData) {
    const struct {
        const char* part;
        const char* device;  // none: no data
    } rows[] = {
        {"XC7K325T-2FFG900C", "xc7k325tffg900"},   {"xc7k325t-2ffg900c", "xc7k325tffg900"},
        {"XC7K325T-2FFG900", "xc7k325tffg900"},    {"XC7K325T-2-FFG900I", "xc7k325tffg900"},
        {"XC7A35T-1CSG324C", "xc7a35tcsg324"},     {"XC7A35T-L1CSG324I", "xc7a35tcsg324"},
        {"XC7A100T-2LFGG484E", "xc7a100tfgg484"},  {"XC7Z020-1CLG400C", "xc7z020clg400"},
        {"XC7S25-1CSGA225I", "xc7s25csga225"},     {"XC7Z030-2FBG676E", "xc7z030fbg676"},
        {" XC7K160T-1FFG676C ", "xc7k160tffg676"}, {"XC7A35T-1CSG324Q", "xc7a35tcsg324"},
        // The forms read before stay as they were.
        {"xc7k325tffg900-2", "xc7k325tffg900"},    {"XC7K325TFFG900-2I", "xc7k325tffg900"},
        {"xc7a35t-csg324-1", "xc7a35tcsg324"},     {"xc7a35ticsg324-1L", "xc7a35tcsg324"},
        // A device or package the data lacks.
        {"XC7K325T-2FFG901C", nullptr},            {"XC7K999T-2FFG900C", nullptr},
        {"XC7K325T-2C", nullptr},                  {"XC7K325T", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.part);
        const std::optional<QString> key = LowerKey(row.part);
        if (row.device)
            EXPECT_EQ(key, QStringLiteral("embedded:") + row.device);
        else
            EXPECT_EQ(key, std::nullopt);
    }
}

// Every shipped device, written in generated forms: any case, the speed grade before the package
// (ordering code, with or without a temperature letter and a dash) or after it (with a grade
// letter), finds the same data as its plain name.
TEST(PartNames, EveryFormOfEveryShippedDeviceFindsItsData) {
    static const QRegularExpression split(QStringLiteral("^(xc7[a-z]\\d+t?)([a-z]+\\d+)$"));
    std::mt19937 rng(10);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList speeds = {"1", "2", "3", "L1", "2L", "1L"};
    const QStringList temps = {"", "C", "I", "E", "Q"};
    const QStringList devices = Shipped().ListDevices(QStringLiteral("embedded:"));
    ASSERT_EQ(devices.size(), 34);
    for (const QString& name : devices) {
        const QRegularExpressionMatch m = split.match(name);
        ASSERT_TRUE(m.hasMatch()) << name.toStdString();
        const QString device = m.captured(1);
        const QString package = m.captured(2);
        for (int round = 0; round < 3; ++round) {
            const QString speed = speeds[pick(int(speeds.size()))];
            const QString temp = temps[pick(int(temps.size()))];
            QString part = pick(2) ? device + QLatin1Char('-') + speed + (pick(4) ? QString() : QStringLiteral("-")) +
                                         package + temp
                                   : device + package + QLatin1Char('-') + speed + temp;
            for (QChar& c : part)
                if (pick(2)) c = c.toUpper();
            SCOPED_TRACE(part.toStdString());
            EXPECT_EQ(LowerKey(part), QStringLiteral("embedded:") + name);
        }
    }
}

}  // namespace
