#include "VeltripDesktop/DBusLumenrailBus.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using Announcement = LumenrailBus::Announcement;

QVariant list(std::initializer_list<QVariant> values) {
    return QVariantList(values);
}

TEST(DBusLumenrailBusTest, DecodesADictionaryOfNumberLists) {
    QVariantMap map;
    map["com.olvane.veltrip"] = list({100.0, 0, 22, 24.5});
    map["com.other"] = QVariant::fromValue(QList<double>{1, 2, 3, 4});
    map["com.wrapped"] = QVariant::fromValue(QDBusVariant(list({1, 2})));
    EXPECT_EQ(DBusLumenrailBus::decode({map}), (Announcement{{"com.olvane.veltrip", {100, 0, 22, 24.5}},
                                                             {"com.other", {1, 2, 3, 4}},
                                                             {"com.wrapped", {1, 2}}}));
}

TEST(DBusLumenrailBusTest, AnyMalformedPartEmptiesTheWholeAnnouncement) {
    QVariantMap good;
    good["com.olvane.veltrip"] = list({1, 2, 3, 4});
    QVariantMap textValue = good;
    textValue["com.other"] = QString("1,2,3,4");
    QVariantMap textInList = good;
    textInList["com.other"] = list({1, QString("2"), 3, 4});
    QVariantMap number = good;
    number["com.other"] = 5;

    EXPECT_EQ(DBusLumenrailBus::decode({textValue}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({textInList}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({number}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({good, good}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({QString("com.olvane.veltrip")}), Announcement{});
    EXPECT_EQ(DBusLumenrailBus::decode({good}).size(), 1u);
}

} // namespace
} // namespace veltrip
