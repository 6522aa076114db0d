#pragma once

// A sign-in stand-in for tests that talk to a local service stub: every
// request gets the same bearer token at once.

#include <zornetworkinterfacefetchjwt.h>

class ZorFakeJwtProvider : public ZorNetworkInterfaceFetchJWT
{
public:
    using ZorNetworkInterfaceFetchJWT::ZorNetworkInterfaceFetchJWT;
    void fetchJWT() override { emit sigJwtFetched(QStringLiteral("test-token")); }
};
