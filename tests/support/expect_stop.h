#ifndef MOLTNRAY_TESTS_SUPPORT_EXPECT_STOP_H_
#define MOLTNRAY_TESTS_SUPPORT_EXPECT_STOP_H_

#include <gtest/gtest.h>

#include "driver/run_stop.h"

// Runs `action` and checks that it stops the run with `number` at
// `subsystem` and `operation`.
template <typename Action>
void ExpectRunStop(Action action, int number, driver::Subsystem subsystem,
                   driver::Operation operation) {
  try {
    action();
    ADD_FAILURE() << "expected a stop with " << number;
  } catch (const driver::RunStop& stop) {
    EXPECT_EQ(stop.number, number);
    EXPECT_EQ(stop.subsystem, subsystem);
    EXPECT_EQ(stop.operation, operation);
  }
}

#endif  // MOLTNRAY_TESTS_SUPPORT_EXPECT_STOP_H_
