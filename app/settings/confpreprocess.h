#pragma once

// Rewrites keys of older settings files in the object read from
// "Config/ZorbelConfig.json", before any value is applied.

class QJsonObject;

void preprocessConfig(QJsonObject *object);
