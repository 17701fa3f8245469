/*
 * Tests that a cancel signal reads as set when either its shared event or its integer flag is set,
 * and that an event set on one thread wakes a waiter on another.
 */
#include "foundation/CancelSignal.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(CancelSignal, EitherSourceCancels)
{
    std::atomic<int> flag{0};
    auto event = std::make_shared<CancelEvent>();

    EXPECT_FALSE(CancelSignal().IsSet());
    EXPECT_FALSE(CancelSignal(event, &flag).IsSet());

    // The wait dialog's flag alone must stop a job that was given no event.
    flag = 1;
    EXPECT_TRUE(CancelSignal(&flag).IsSet());
    EXPECT_TRUE(CancelSignal(event, &flag).IsSet());
    flag = 0;

    event->Set();
    EXPECT_TRUE(CancelSignal(event).IsSet());
    EXPECT_TRUE(CancelSignal(event, &flag).IsSet());
    event->Reset();
    EXPECT_FALSE(CancelSignal(event, &flag).IsSet());
}

TEST(CancelSignal, WaitWakesWhenAnotherThreadSets)
{
    auto event = std::make_shared<CancelEvent>();
    // A zero timeout returns at once with the event's current state, which is unset here.
    EXPECT_FALSE(event->WaitFor(std::chrono::milliseconds(0)));
    std::thread setter([event] { event->Set(); });
    EXPECT_TRUE(event->WaitFor(std::chrono::seconds(30)));
    setter.join();
    // The event stays set after a successful wait, so a later zero wait still sees it.
    EXPECT_TRUE(event->WaitFor(std::chrono::milliseconds(0)));
}

} // namespace
