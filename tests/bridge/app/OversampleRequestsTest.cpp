/*
 * Checks which oversampling factors are accepted and when an accepted one makes a reload due. A
 * direct request makes it due at once, and applyRequested hands out that factor and settles it. A
 * factor that comes with a plug-in state is only held at first; finishTick turns it into the
 * requested one.
 */
#include "bridge/app/OversampleRequests.h"

#include <gtest/gtest.h>

#include <limits>

TEST (OversampleRequests, OnlyOfferedFactorsAreTaken)
{
    struct Case { double factor; bool taken; };
    for (const auto& c : { Case { 1, true }, Case { 2, true }, Case { 12, true }, Case { 3, false }, Case { 0, false },
                           Case { -2, false }, Case { 2.5, false }, Case { 16, false },
                           Case { std::numeric_limits<double>::quiet_NaN(), false } })
    {
        OversampleRequests r;
        // The earlier request of 4 is in none of the cases, so a refused factor must leave exactly
        // 4 behind and a taken one must replace it.
        r.request (4);
        EXPECT_EQ (r.request (c.factor), c.taken) << c.factor;
        EXPECT_EQ (r.requested(), c.taken ? c.factor : 4.0) << c.factor;
    }
}

TEST (OversampleRequests, ReloadAndTheFactorOfAState)
{
    OversampleRequests r;
    EXPECT_FALSE (r.reloadDue());
    EXPECT_EQ (r.finishTick(), OversampleRequests::normalTickMs);

    ASSERT_TRUE (r.request (4));
    EXPECT_TRUE (r.reloadDue());
    EXPECT_EQ (r.applyRequested(), 4.0);
    EXPECT_FALSE (r.reloadDue());

    EXPECT_FALSE (r.offerStateFactor (2, false)) << "no plug-in loaded";
    EXPECT_FALSE (r.offerStateFactor (4, true)) << "the factor in use";
    EXPECT_FALSE (r.offerStateFactor (5, true)) << "not offered";
    ASSERT_TRUE (r.offerStateFactor (2, true));
    EXPECT_FALSE (r.reloadDue()) << "a state's factor waits for the end of the tick";
    EXPECT_EQ (r.finishTick(), OversampleRequests::stateTickMs);
    EXPECT_EQ (r.requested(), 2.0);
    EXPECT_TRUE (r.reloadDue());
    EXPECT_EQ (r.finishTick(), OversampleRequests::normalTickMs);
}
