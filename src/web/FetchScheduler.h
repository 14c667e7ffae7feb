#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The host part of an address ("example.com" of "http://User@Example.com:80/x"),
// lower-cased; empty when there is none.
[[nodiscard]] std::string HostOfAddress(std::string_view address);

// Runs job(i) once for every i below hosts.size(), on up to `maxParallel`
// threads at a time but never two jobs whose hosts are equal at the same
// time, so that no server gets more than one request from us at once.
// Returns when every job has run. Jobs are started in index order as far as
// the rule allows. Jobs must not throw.
void RunPerHost(const std::vector<std::string>& hosts, std::size_t maxParallel,
                const std::function<void(std::size_t)>& job);
