#include "configurationio.h"

#include "confstorage.h"

ConfigurationIO *gConfigurationIO = nullptr;

void ConfigurationIO::addInt(const QString &key, int *variable) { ConfStorage::instance()->addConf(key, variable); }
void ConfigurationIO::setInt(const QString &key, int value) { ConfStorage::instance()->set(key, value); }
void ConfigurationIO::addBool(const QString &key, bool *variable) { ConfStorage::instance()->addConf(key, variable); }
void ConfigurationIO::setBool(const QString &key, bool value) { ConfStorage::instance()->set(key, value); }
void ConfigurationIO::addColor(const QString &key, QColor *variable) { ConfStorage::instance()->addConf(key, variable); }
void ConfigurationIO::setColor(const QString &key, const QColor &value) { ConfStorage::instance()->set(key, value); }
void ConfigurationIO::addDouble(const QString &key, double *variable) { ConfStorage::instance()->addConf(key, variable); }
void ConfigurationIO::setDouble(const QString &key, double value) { ConfStorage::instance()->set(key, value); }
void ConfigurationIO::addFont(const QString &key, QFont *variable) { ConfStorage::instance()->addConf(key, variable); }
void ConfigurationIO::setFont(const QString &key, const QFont &value) { ConfStorage::instance()->set(key, value); }
