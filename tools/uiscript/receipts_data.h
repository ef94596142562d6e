// The data a receipts script starts from, made by a script step before the
// program starts:
//   start ReceiptsData type:Full:50 member:1:40:Smith:Ann:Full:0 sub:1:7:20 item:Raffle:5 club:123456789
// type:NAME:FEE, member:ID:NUMBER:LAST:FIRST:TYPE[:ACTIVE[:OVERRIDE]],
// sub:MEMBERID:RECEIPT:AMOUNT[:METHOD] and sundry:MEMBERID:RECEIPT:AMOUNT:ITEM[:METHOD]
// (dated a receipt-number of days before today, the member's number and
// name, paid in cash unless a method is given), item:DESCRIPTION:AMOUNT,
// club:GSTNUMBER, and for the member reports
// dates:MEMBERID:JOINED:BORN[:STREETCODE] (YYYYMMDD, 0 for none).
#pragma once

namespace qv::demo {

void registerReceiptsData();

}  // namespace qv::demo
