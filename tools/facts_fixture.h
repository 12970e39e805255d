#pragma once
// The facts of a query from their JSON (docs/json.md), as the calendar
// answers them: for the chart window's fixtures, which the screenshot maker
// and the window's tests show without asking the calendar.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "velmora/value.h"

namespace velmora {

inline Value FactsValue(const QJsonValue& json) {
  switch (json.type()) {
    case QJsonValue::Bool:
      return json.toBool();
    case QJsonValue::Double:
      return json.toDouble();
    case QJsonValue::String:
      return json.toString().toStdString();
    case QJsonValue::Array: {
      Value list = Value::List();
      for (const QJsonValue& item : json.toArray()) list.Append(FactsValue(item));
      return list;
    }
    case QJsonValue::Object: {
      Value object = Value::Members();
      const QJsonObject members = json.toObject();
      for (auto member = members.begin(); member != members.end(); ++member) {
        object.Add(member.key().toStdString(), FactsValue(member.value()));
      }
      return object;
    }
    default:
      return {};
  }
}

}  // namespace velmora
