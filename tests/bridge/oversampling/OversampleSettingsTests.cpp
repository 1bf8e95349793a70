/*
 * Tests how an oversampling factor gets from a request to being the one in use. A request() makes
 * a reload due at once, and applyRequested() then puts the factor in use. A factor offered from a
 * state waits as pending until finishTick() turns it into the request, so its reload comes a tick
 * later.
 */
#include "OversampleSettings.h"

#include <gtest/gtest.h>

#include <limits>

TEST (OversampleSettings, OnlyTheMenuFactorsAreTaken)
{
    for (double f : { 1.0, 2.0, 4.0, 6.0, 8.0, 12.0 })
        EXPECT_TRUE (OversampleSettings::isSupported (f)) << f;
    // 'J' carries any 16-bit value and a state any double: each of these would make the stretched block
    // and its repetition count disagree, or ask for a rate the plug-in cannot run at.
    const double inf = std::numeric_limits<double>::infinity();
    for (double f : { 0.0, -1.0, -2.0, 0.5, 1.5, 2.0000001, 3.0, 5.0, 7.0, 10.0, 16.0, 24.0, 32767.0, -32768.0,
                      std::numeric_limits<double>::quiet_NaN(), inf, -inf })
    {
        EXPECT_FALSE (OversampleSettings::isSupported (f)) << f;
        OversampleSettings settings;
        EXPECT_FALSE (settings.request (f));
        EXPECT_FALSE (settings.offerStateFactor (f, true));
        // A refused value leaves no trace: the request stays at the initial 1, and 0 means no
        // state factor is pending.
        EXPECT_EQ (settings.requested(), 1.0);
        EXPECT_EQ (settings.pendingStateFactor(), 0.0);
        EXPECT_FALSE (settings.reloadDue());
    }
}

TEST (OversampleSettings, ARequestReloadsOnTheNextTick)
{
    OversampleSettings settings;
    EXPECT_EQ (settings.factor(), 1.0);
    EXPECT_FALSE (settings.reloadDue());

    ASSERT_TRUE (settings.request (4.0));
    EXPECT_TRUE (settings.reloadDue());
    EXPECT_EQ (settings.factor(), 1.0) << "the plug-in still runs at the old factor until the reload";
    EXPECT_EQ (settings.applyRequested(), 4.0);
    EXPECT_EQ (settings.factor(), 4.0);
    EXPECT_FALSE (settings.reloadDue());
    EXPECT_EQ (settings.finishTick(), OversampleSettings::normalTickMs);

    // Asked for again while the reload ran: the next tick reloads once more.
    ASSERT_TRUE (settings.request (2.0));
    EXPECT_TRUE (settings.reloadDue());
    // A reload is due while the requested factor differs from the one in use, so asking for 4
    // again cancels the 2.
    ASSERT_TRUE (settings.request (4.0));
    EXPECT_FALSE (settings.reloadDue()) << "back to the factor in use";
}

TEST (OversampleSettings, AStateFactorBecomesTheRequestAfterTheLongerTick)
{
    struct Case
    {
        double factorInUse, offered;
        bool pluginLoaded, taken;
    };
    const Case cases[] = {
        { 1.0, 8.0, true, true },
        { 2.0, 1.0, true, true },
        { 1.0, 8.0, false, false },   // nothing to reload
        { 4.0, 4.0, true, false },    // already in use
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.factorInUse << " -> " << c.offered << " loaded " << c.pluginLoaded);
        OversampleSettings settings;
        // Brings the factor in use to the case's start value; for 1 nothing changes, as settings
        // begin there.
        settings.request (c.factorInUse);
        settings.applyRequested();

        EXPECT_EQ (settings.offerStateFactor (c.offered, c.pluginLoaded), c.taken);
        EXPECT_FALSE (settings.reloadDue()) << "the reload waits for the next tick";
        // With 1 in use and 8 taken, this tick returns stateTickMs and moves 8 from pending to
        // requested; a refused offer gives normalTickMs.
        EXPECT_EQ (settings.finishTick(), c.taken ? OversampleSettings::stateTickMs : OversampleSettings::normalTickMs);
        EXPECT_EQ (settings.pendingStateFactor(), 0.0);
        EXPECT_EQ (settings.reloadDue(), c.taken);
        EXPECT_EQ (settings.requested(), c.taken ? c.offered : c.factorInUse);
        // The pending factor is used up, so the longer interval is returned once.
        EXPECT_EQ (settings.finishTick(), OversampleSettings::normalTickMs);
    }
}
