#ifndef MOLTNRAY_TESTS_SUPPORT_EXPECT_STOP_H_
#define MOLTNRAY_TESTS_SUPPORT_EXPECT_STOP_H_

#include <gtest/gtest.h>

#include "platform/run_stop.h"

// Runs `action` and checks that it stops the run with `number` at `where`.
template <typename Action>
void ExpectStop(Action action, int number, platform::Subsystem subsystem,
                platform::Operation operation) {
  try {
    action();
    ADD_FAILURE() << "expected a stop with " << number;
  } catch (const platform::RunStop& stop) {
    EXPECT_EQ(stop.number, number);
    EXPECT_EQ(stop.where.subsystem, subsystem);
    EXPECT_EQ(stop.where.operation, operation);
  }
}

#endif  // MOLTNRAY_TESTS_SUPPORT_EXPECT_STOP_H_
