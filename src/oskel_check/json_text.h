#pragma once

#include <QString>
#include <QStringView>

namespace oskelcheck {

// Appends `text` as a JSON string, quotes and all. Written out piece by piece rather than through
// QJsonDocument, which would hold every finding of a large database at once.
void appendJsonString(QString& out, QStringView text);

} // namespace oskelcheck
