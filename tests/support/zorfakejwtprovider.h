#pragma once

// Sign-in stand-ins for tests that talk to a local service stub.

#include <zornetworkinterfacefetchjwt.h>

// Signed in: every request gets the same bearer token at once.
class ZorFakeJwtProvider : public ZorNetworkInterfaceFetchJWT
{
public:
    using ZorNetworkInterfaceFetchJWT::ZorNetworkInterfaceFetchJWT;
    void fetchJWT() override { emit sigJwtFetched(QStringLiteral("test-token")); }
};

// Signed out: every request is held back, as the account's token store answers then.
class ZorSignedOutJwtProvider : public ZorNetworkInterfaceFetchJWT
{
public:
    using ZorNetworkInterfaceFetchJWT::ZorNetworkInterfaceFetchJWT;
    void fetchJWT() override { emit sigJwtFetchFailed(QStringLiteral("Not signed in")); }
};
