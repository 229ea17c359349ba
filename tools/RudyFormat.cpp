#include "RudyFormat.h"

#include "instance/InstanceWriter.h"

void writeRudy(std::ostream& out, int n, const std::vector<Edge>& edges) {
  writeInstance(out, InstanceFormat::Rudy, n, edges);
}
