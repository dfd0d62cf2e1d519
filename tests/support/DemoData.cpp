#include "DemoData.h"

#include "services/jobs/JobsApi.h"
#include "TestSupport.h"

namespace vek::test {

Job listedJob(std::int64_t id)
{
    for (const Job &job : await(JobsApi().fetchJobs(true))) {
        if (job.id == id)
            return job;
    }
    // qFatal ends the test run, so the return after it is not reached.
    qFatal("no demo job %lld", static_cast<long long>(id));
    return {};
}

Job demoJob(StandinServer &server, std::int64_t id)
{
    for (const Json &job : server.data()["jobs"]) {
        if (job["id"].get<std::int64_t>() == id)
            return Job::fromJson(job);
    }
    qFatal("no demo job");
    return Job();
}

QList<Json> putsTo(StandinServer &server, std::int64_t jobId)
{
    QList<Json> bodies;
    for (const RecordedRequest &request : server.requestsTo("PUT", QStringLiteral("/jobs/%1/state").arg(jobId)))
        bodies.append(request.json());
    return bodies;
}

} // namespace vek::test
