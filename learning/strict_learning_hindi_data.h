#pragma once

#include <QString>

// The Hindi lessons in Kruti Dev 010 keystroke text. The build converts their
// Unicode sources (resources/lessons/hindi/) with the project's converter; the
// definitions are generated, never written by hand.
namespace strict_learning_hindi_data {
QString exercise1Text();
QString exercise2Text();
QString exercise3Text();
QString exercise4Text();
QString exercise5Text();
QString exercise6Text();
QString exercise7Text();
QString exercise8Text();
QString exercise9Text();
QString exercise10Text();
QString exercise11Text();
QString exercise12Text();
QString exercise13Text();
QString exercise14Text();
QString exercise15Text();
QString exercise16Text();
QString exercise17Text();
QString exercise18Text();
QString exercise19Text();
} // namespace strict_learning_hindi_data
