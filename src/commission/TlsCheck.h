#pragma once
// The TLS material of the communication parameters, read with OpenSSL: the
// certificates must parse and be valid now, the client key must open with its
// password and belong to the client certificate.
#include "commission/Finding.h"
#include "parameters/ParameterSet.h"

#include <ctime>
#include <vector>

namespace fabrello::commission {

// Appends the findings about the TLS values of 'params' (nothing when TLS is off).
// 'now' is the moment the validity dates are compared with.
void Check_Tls(const parameters::ParameterSet& params, std::time_t now, std::vector<Finding>& out);

} // namespace fabrello::commission
