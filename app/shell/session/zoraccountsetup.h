#pragma once

// The account library's start-up: its two regional records (policy links,
// login-data file, sign-in methods) and the program's hooks, the account
// page of the settings window and notices shown as corner notifications.

#include "zorauth.h"

ZorAuth::AuthConfig accountConfigMainland();
ZorAuth::AuthConfig accountConfigInternational();
// Opens the settings window at the account page (nothing before a settings
// window exists).
void InitAccountLibrary(std::function<void(const QString &page)> openSettingsPage);
