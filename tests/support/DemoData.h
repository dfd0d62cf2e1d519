#pragma once

// Finding the stand-in server's demo records in tests.

#include "StandinServer.h"
#include "json/Json.h"
#include "models/Job.h"

#include <QList>

#include <cstdint>

namespace vek::test {

// The job as the server lists it to the signed-in user (with that user's rights). Stops the test
// when there is no such job.
Job listedJob(std::int64_t id);

// The job as the demo data holds it, read without a request. Stops the test when there is no such job.
Job demoJob(StandinServer &server, std::int64_t id);

// The bodies of every job state the server was sent for that job ("PUT /jobs/<id>/state"), in order.
QList<Json> putsTo(StandinServer &server, std::int64_t jobId);

} // namespace vek::test
