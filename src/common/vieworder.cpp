/*
 * Applies a ViewOrder to a view: order and range first, then the set-up, the filter and the
 * non-blank fields, these last three only while no step has failed.
 */
#include "common/vieworder.h"

#include <string_view>

#include "common/memberorder.h"
#include "runtime/db/view.h"

namespace qv {

int applyOrder(db::View& v, const ViewOrder& order, const ViewSetUp& setUp, OrderReader reader) {
  int rc = 0;
  if (order.key && order.everyRecord) v.orderAll(*order.key);
  else if (order.key && reader == OrderReader::Run) orderForRun(v, *order.key);
  else if (order.key) v.order(*order.key);
  else rc = v.order(std::string_view(order.text));
  // When both kinds of range are filled in, rangeEquals wins and the from and to parts are
  // ignored.
  if (!order.rangeEquals.empty()) v.rangeEquals(order.rangeEquals, order.rangeExact);
  else if (!order.rangeFrom.empty() || !order.rangeTo.empty()) v.rangeFromTo(order.rangeFrom, order.rangeTo);
  else v.noRange();
  if (rc == 0 && setUp) rc = setUp(v);
  if (rc == 0 && (!setUp || !order.filter.empty())) rc = v.filter(order.filter);
  if (rc == 0 && (!setUp || !order.anyNonBlank.empty())) rc = v.anyNonBlank(order.anyNonBlank);
  return rc;
}

}  // namespace qv
