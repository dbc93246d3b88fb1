/*
 * Builds a complete Invoice out of a stored document, the seller's settings and the export
 * options, with its amounts counted in whole cents. compose() runs a fixed chain of steps that
 * fill one Invoice; a step that finds something missing or malformed adds to a shared list of
 * problems and the chain goes on, so one run can report several fields. The order matters: the tax
 * step stamps the lines made before it, and the totals are summed from lines, discounts and taxes
 * already in place. The Invoice is handed out when the list stays empty.
 */
#include "einvoice/InvoiceComposer.h"

#include "einvoice/CodeLists.h"

#include "common/Formatting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace corvanta::einvoice {

namespace {

// Ends the hints of composeSeller and composePayment: a field label goes in front of it and the
// full stop is added behind, so it carries neither.
constexpr const char* companySettings = "on the Settings page under Company Information";
// Where an existing customer's address is filled in: the page that exports offers it.
constexpr const char* customerAddress =
    " Fill in the customer's address when the export asks for it.";
// These identifiers name the specification the file claims to follow, and composeHeading picks one
// of the three. Receivers compare them as plain text, so they must stay exact to the character.
constexpr const char* ciiProfile = "urn:cen.eu:en16931:2017";
constexpr const char* xrechnungProfile =
    "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
constexpr const char* peppolProfile =
    "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0";
// Shared by the UBL file and the XRechnung; a plain Cii invoice goes out without a process
// identifier.
constexpr const char* peppolProcess = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";
// The store taxes the subtotal before the discount is taken off: a discount therefore
// lowers what is paid, not the VAT, and is declared outside the standard rate.
constexpr const char* discountAfterVat =
    "Discount given on the amount including VAT: it does not reduce the VAT charged";
// Amounts far beyond any invoice; their cents would no longer be exact in a double.
constexpr double largestAmount = 1e13;

// Text of nothing but blanks comes back empty, so the checks on empty() in the steps below treat
// it like a field that was never filled in.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Unlike trimmed, this also takes out blanks inside the text, because IBANs and tax numbers are
// often typed in groups.
std::string withoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t')
            out += c;
    }
    return out;
}

// The shortest decimal text in plain notation that reads back as the same number.
std::string decimalText(double value) {
    // In fixed notation the longest finite doubles need well under 400 characters (about 310 for
    // the largest, some 330 for the tiniest), so the conversion cannot run out of room and its
    // error code is not looked at.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string out(text, result.ptr);
    return out == "-0" ? "0" : out;
}

// The product has to be rounded again: 19.99 * 100 is 1998.9999999999998 in a double, which
// llround turns into 1999 where a bare cast would give 1998.
Cents toCents(double amount) {
    return static_cast<Cents>(std::llround(roundToCents(amount) * 100));
}

// Accepts the form YYYY-MM-DD and checks that the day exists in the calendar: 2024-02-29 passes,
// 2023-02-29 and 2024-04-31 do not.
bool isDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    // With these eight positions known to be digits, the std::stoi calls below cannot throw.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    // February stands at 29 here; the leap year test at the end turns that day down in other
    // years. The month is checked before it is used as an index.
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day != 29 || leap;
}

// A VAT identifier carries the country that issued it in front; a number without one (a
// KRA PIN such as P051234567X) gets the party's country.
std::string vatIdentifier(const std::string& number, const std::string& country) {
    std::string id = withoutSpaces(number);
    // No number means no identifier at all, rather than a bare country code; the writer then
    // leaves the element out.
    if (id.empty())
        return {};
    const std::string prefix = id.substr(0, 2);
    // Greece issues its VAT numbers under EL although its country code is GR, so that prefix is
    // let through by name. P051234567X starts with P0, which is no country, and becomes
    // KEP051234567X for a party in KE.
    if (prefix == "EL" || isCountryCode(prefix))
        return id;
    return country + id;
}

// The lines' amounts in cents adding up to `target` exactly: each line rounded, and what
// the rounding of all lines together differs from the subtotal's given to the lines that
// were rounded furthest the other way, a cent each.
std::vector<Cents> lineCents(const std::vector<double>& totals, Cents target) {
    std::vector<Cents> cents;
    std::vector<double> error;
    for (double total : totals) {
        cents.push_back(toCents(total));
        // What rounding took from the line, in cents: above zero where it was rounded down, below
        // zero where it was rounded up. A total of 33.3333 becomes 3333 cents and leaves an error
        // of 0.33.
        error.push_back(total * 100 - static_cast<double>(cents.back()));
    }
    Cents gap = target - std::accumulate(cents.begin(), cents.end(), Cents{0});
    // The test for no lines also protects the loop below, which takes a remainder by the number of
    // lines.
    if (gap == 0 || cents.empty())
        return cents;
    std::vector<std::size_t> order(cents.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const Cents step = gap > 0 ? 1 : -1;
    // Lines that lost the most come first when cents must be added, those that gained the most
    // when cents must be taken away. The stable sort keeps equal errors in document order, so the
    // same document yields the same cents each time.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return step > 0 ? error[a] > error[b] : error[a] < error[b];
    });
    // Three lines of 33.3333 against a target of 10000 round to 9999 together; the gap of 1 goes
    // to the first line, giving 3334, 3333 and 3333. The index wraps round, so a gap larger than
    // the number of lines is spread over further passes.
    for (std::size_t k = 0; gap != 0; k = (k + 1) % order.size()) {
        cents[order[k]] += step;
        gap -= step;
    }
    return cents;
}

} // namespace

// All three arguments are kept by reference, so they must outlive the composer's use.
InvoiceComposer::InvoiceComposer(const EInvoiceSource& source, const ExportOptions& options,
                                 const PinReader& readPin)
    : source_(source)
    , options_(options)
    , readPin_(readPin) {}

// Recording a problem does not stop the step that found it; a step that cannot go on has to return
// by itself.
void InvoiceComposer::problem(Field field, std::string message) {
    problems_.push_back({field, std::move(message)});
}

// There is no option for XRechnung: a buyer reference that is not blank turns a Cii export into
// one. For UBL this is false, so the stricter checks on addresses and the bank account do not
// apply there.
bool InvoiceComposer::xrechnung() const {
    return options_.syntax == Syntax::Cii && !trimmed(options_.buyer_reference).empty();
}

// Can be called again: the problems are cleared and a new Invoice is started, which matters
// because composeTotals adds onto its sums.
std::optional<Invoice> InvoiceComposer::compose() {
    problems_.clear();
    if (!source_.document) {
        problem(Field::Document, "This document no longer exists.");
        return std::nullopt;
    }
    const Document& doc = *source_.document;
    Invoice invoice;
    composeHeading(doc, invoice);
    composeSeller(invoice);
    composeBuyer(doc, invoice);
    composeLines(doc, invoice);
    composeTaxes(doc, invoice);
    composeTotals(doc, invoice);
    composePayment(invoice);
    // A step may have returned early and left its part unfilled, so a single problem is enough to
    // withhold the whole invoice.
    if (!problems_.empty())
        return std::nullopt;
    return invoice;
}

void InvoiceComposer::composeHeading(const Document& doc, Invoice& invoice) {
    const std::string& number = doc.invoice_number;
    invoice.number = number;
    invoice.issue_date = doc.date_created;
    if (!isDate(doc.date_created))
        problem(Field::IssueDate,
                "The date of " + number + " (\"" + doc.date_created + "\") is not a date.");

    // A credited invoice named in the options wins over the stored link and turns even a document
    // of type Invoice into a credit note.
    std::optional<CreditedInvoice> credited = options_.credit_note;
    if (!credited && doc.document_type == "Credit Note" && doc.linked_from)
        credited = CreditedInvoice{doc.linked_from->invoice_number, doc.linked_from->date_created};
    if (credited) {
        invoice.credit_note = true;
        invoice.preceding_number = trimmed(credited->invoice_number);
        invoice.preceding_date = trimmed(credited->invoice_date);
        // The number is required, the date is not: an empty date is accepted, and one that is
        // given must be a real date.
        if (invoice.preceding_number.empty())
            problem(Field::CreditedInvoice, "Name the invoice that this credit note corrects.");
        else if (!invoice.preceding_date.empty() && !isDate(invoice.preceding_date))
            problem(Field::CreditedInvoice, "The date of the credited invoice (\"" +
                                                invoice.preceding_date +
                                                "\") is not a date such as 2024-03-05.");
    } else if (doc.document_type != "Invoice") {
        // A stored credit note with no linked document and nothing named in the options also ends
        // up here, since there is no invoice it could refer to.
        problem(Field::DocumentType, number + " is a " + doc.document_type +
                                         ": only invoices can be sent as e-invoices.");
    }

    // The syntax is asked first: UBL takes the Peppol identifier whether or not there is a buyer
    // reference, while Cii depends on it.
    invoice.customization_id = options_.syntax == Syntax::Ubl ? peppolProfile
                               : xrechnung()                  ? xrechnungProfile
                                                              : ciiProfile;
    if (options_.syntax == Syntax::Ubl || xrechnung())
        invoice.profile_id = peppolProcess;
    invoice.buyer_reference = trimmed(options_.buyer_reference);
    invoice.payment_terms = trimmed(options_.payment_terms);
    // The payer is asked to quote the invoice number, which lets the seller match the transfer to
    // the document.
    invoice.payment_reference = number;
    // No due date is fine and leaves the field empty. One that is present but blank fails isDate
    // and is reported.
    if (options_.due_date) {
        invoice.due_date = trimmed(*options_.due_date);
        if (!isDate(invoice.due_date))
            problem(Field::DueDate,
                    "The due date \"" + invoice.due_date + "\" is not a date such as 2024-04-04.");
    }
}

void InvoiceComposer::composeSeller(Invoice& invoice) {
    const SellerDetails& seller = source_.seller;
    Invoice::Party& party = invoice.seller;
    party.name = trimmed(seller.name);
    party.country = trimmed(seller.postal.country);
    // The separate street field is preferred; without it the whole free-form address goes into the
    // street, so an address typed as one text is not lost.
    party.street = trimmed(seller.postal.street);
    if (party.street.empty())
        party.street = trimmed(seller.address);
    party.city = trimmed(seller.postal.city);
    party.post_code = trimmed(seller.postal.post_code);
    party.phone = trimmed(seller.phone);
    party.email = trimmed(seller.email);
    party.electronic_address = party.email;
    // The settings hold no contact person, so the company name stands in, and it does so just when
    // there is a phone number or e-mail address to go with it.
    if (!party.phone.empty() || !party.email.empty())
        party.contact_name = party.name;
    invoice.currency = trimmed(seller.currency_code);

    const auto fillIn = [](const char* label) {
        return std::string(" Fill in \"") + label + "\" " + companySettings + ".";
    };
    const auto correct = [](const char* label) {
        return std::string(" Correct \"") + label + "\" " + companySettings + ".";
    };
    if (party.name.empty())
        problem(Field::SellerName, "Your company name is missing." + fillIn("Company Name"));
    if (trimmed(seller.tax_number).empty())
        problem(Field::SellerTaxNumber,
                "Your VAT or tax number (the KRA PIN in Kenya) is missing." +
                    fillIn("VAT / Tax Number"));
    // The VAT identifier may need the country as its prefix, so it is formed once the country has
    // proved valid. A missing tax number has been reported above and leaves it empty.
    if (!isCountryCode(party.country))
        problem(Field::SellerCountry, "Your country \"" + party.country +
                                          "\" is not a two-letter country code such as KE." +
                                          correct("Country Code"));
    else
        party.vat_id = vatIdentifier(seller.tax_number, party.country);
    if (!isCurrencyCode(invoice.currency))
        problem(Field::CurrencyCode, "The currency code \"" + invoice.currency +
                                         "\" is not a three-letter code such as KES." +
                                         correct("Currency Code"));
    // City, post code, phone and e-mail are optional in the other formats and are simply left
    // empty there.
    if (!xrechnung())
        return;
    const std::string lead = "An XRechnung (an invoice with a buyer reference) needs ";
    if (party.city.empty())
        problem(Field::SellerCity, lead + "your city." + fillIn("City"));
    if (party.post_code.empty())
        problem(Field::SellerPostCode, lead + "your post code." + fillIn("Post Code"));
    if (party.phone.empty())
        problem(Field::SellerPhone, lead + "your phone number." + fillIn("Phone"));
    if (party.email.empty())
        problem(Field::SellerEmail, lead + "your e-mail address." + fillIn("Email"));
}

// The country has to be read before the tax PIN is turned into a VAT identifier, as it may supply
// the prefix.
void InvoiceComposer::composeBuyer(const Document& doc, Invoice& invoice) {
    if (!doc.buyer) {
        problem(Field::Buyer, "The customer of " + doc.invoice_number + " no longer exists.");
        return;
    }
    const EInvoiceSource::Buyer& buyer = *doc.buyer;
    Invoice::Party& party = invoice.buyer;
    party.name = trimmed(buyer.name);
    party.street = trimmed(buyer.postal.street);
    if (party.street.empty())
        party.street = trimmed(buyer.address);
    party.city = trimmed(buyer.postal.city);
    party.post_code = trimmed(buyer.postal.post_code);
    party.country = trimmed(buyer.postal.country);
    party.phone = trimmed(buyer.phone);
    party.email = trimmed(buyer.email);
    party.electronic_address = party.email;

    // Opens the messages below, so that they still point to the right customer by way of the
    // document number when the name is missing.
    const std::string who =
        party.name.empty() ? "The customer of " + doc.invoice_number : "Customer " + party.name;
    if (party.name.empty())
        problem(Field::BuyerName, who + " has no name.");
    if (party.country.empty())
        problem(Field::BuyerCountry,
                who + " has no country (a two-letter code such as KE)." + customerAddress);
    else if (!isCountryCode(party.country))
        problem(Field::BuyerCountry, who + " has the country \"" + party.country +
                                         "\", which is not a two-letter code such as KE." +
                                         customerAddress);
    std::string pin;
    // The stored PIN goes through the reader passed to the constructor. A failure there becomes a
    // problem like the others, so the remaining checks still run; a customer without a PIN is
    // accepted and gets no VAT identifier.
    if (!buyer.tax_pin.empty()) {
        try {
            pin = readPin_(buyer.tax_pin);
        } catch (const std::exception&) {
            problem(Field::BuyerTaxPin,
                    who + " has a tax PIN that cannot be read with this computer's key "
                          "(secret.key beside the database).");
        }
    }
    if (isCountryCode(party.country))
        party.vat_id = vatIdentifier(pin, party.country);
    if (!xrechnung())
        return;
    const std::string lead = "An XRechnung (an invoice with a buyer reference) needs the city, "
                             "post code and e-mail address of the customer: ";
    if (party.city.empty())
        problem(Field::BuyerCity, lead + who + " has no city." + customerAddress);
    if (party.post_code.empty())
        problem(Field::BuyerPostCode, lead + who + " has no post code." + customerAddress);
    if (party.email.empty())
        problem(Field::BuyerEmail, lead + who +
                                       " has no e-mail address. Add the customer with one on "
                                       "the Customers page.");
}

// Category and rate of the lines stay unset here; composeTaxes fills them in afterwards.
void InvoiceComposer::composeLines(const Document& doc, Invoice& invoice) {
    if (doc.items.empty()) {
        problem(Field::Items,
                doc.invoice_number + " has no items: an e-invoice needs at least one.");
        return;
    }
    std::vector<double> totals;
    for (const auto& item : doc.items)
        totals.push_back(item.total_price);
    // Rounding each line by itself could miss the subtotal by some cents. Sharing out the
    // difference makes the line total in composeTotals equal the rounded stored subtotal.
    const std::vector<Cents> amounts = lineCents(totals, toCents(doc.subtotal));

    for (std::size_t i = 0; i < doc.items.size(); ++i) {
        const EInvoiceSource::Item& item = doc.items[i];
        const std::string id = std::to_string(i + 1);
        Invoice::Line line;
        line.id = id;
        line.name = trimmed(item.product_name);
        line.unit = item.unit;
        // The price is never negative in an e-invoice; a negative one turns the quantity.
        const bool turned = item.unit_price < 0;
        // A quantity of 2 at -5.50 becomes -2 at 5.50, so the product still matches the line's
        // negative amount. Turning a quantity of 0 gives minus zero, which decimalText writes as
        // 0.
        line.quantity = decimalText(turned ? -item.quantity : item.quantity);
        line.price = decimalText(std::fabs(item.unit_price));
        line.amount = amounts[i];
        if (line.name.empty())
            problem(Field::ItemName, "Item " + id + " of " + doc.invoice_number + " has no name.");
        if (!isUnitCode(line.unit))
            problem(Field::ItemUnit, "Item " + id + " of " + doc.invoice_number +
                                         " has the unit \"" + line.unit +
                                         "\", which is not a unit code such as C62 (piece) or "
                                         "HUR (hour).");
        invoice.lines.push_back(std::move(line));
    }
}

// The document has one tax rate, so one category and rate serve all lines. What varies is where a
// discount goes: into the same category at rate 0, into a breakdown of its own otherwise.
void InvoiceComposer::composeTaxes(const Document& doc, Invoice& invoice) {
    if (doc.tax_rate < 0) {
        problem(Field::TaxRate, "The tax rate of " + doc.invoice_number + " is below zero.");
        return;
    }
    std::string exemption;
    if (doc.tax_rate > 0) {
        category_ = standardRated;
    } else if (options_.zero_rate == ZeroRate::Exempt) {
        category_ = exemptFromVat;
        exemption = trimmed(options_.exemption_reason);
        if (exemption.empty())
            problem(Field::ExemptionReason, "Say why " + doc.invoice_number +
                                                " is exempt from VAT: type the reason (for "
                                                "example the law that exempts it) in the "
                                                "export dialog.");
    } else {
        category_ = zeroRated;
    }
    rate_ = decimalText(doc.tax_rate);
    for (auto& line : invoice.lines) {
        line.category = category_;
        line.rate = rate_;
    }

    const Cents lines = toCents(doc.subtotal);
    const Cents discount = toCents(doc.discount);
    // The tax is the stored amount and is not worked out again from basis and rate.
    Invoice::TaxBreakdown main{category_, rate_, lines, toCents(doc.tax_amount), exemption};
    // With a rate of 16, a subtotal of 1000.00 and a discount of 50.00, the main basis stays
    // 100000 cents and a second breakdown of -5000 is added. At rate 0 the main basis itself drops
    // to 95000. Either way the bases add up to the amount before tax.
    if (discount != 0) {
        const bool sameCategory = doc.tax_rate == 0;
        Invoice::AllowanceCharge entry;
        // A negative discount is a surcharge. The entry's amount is kept positive and the flag
        // carries the direction.
        entry.charge = discount < 0;
        entry.amount = discount < 0 ? -discount : discount;
        entry.category = sameCategory ? category_ : exemptFromVat;
        entry.rate = sameCategory ? rate_ : "0";
        entry.reason = entry.charge ? "Surcharge" : "Discount";
        invoice.allowances_charges.push_back(entry);
        if (sameCategory)
            main.basis -= discount;
        else
            invoice.taxes.push_back({exemptFromVat, "0", -discount, 0, discountAfterVat});
    }
    invoice.taxes.insert(invoice.taxes.begin(), main);
}

void InvoiceComposer::composeTotals(const Document& doc, Invoice& invoice) {
    if (options_.paid_amount && !std::isfinite(*options_.paid_amount))
        problem(Field::PaidAmount, "The amount paid on " + doc.invoice_number + " is no number.");
    // Returning here leaves the sums unfilled, which does no harm because the recorded problem
    // keeps the invoice from being handed out.
    for (double amount : {doc.subtotal, doc.tax_amount, doc.discount, doc.total_amount}) {
        if (!std::isfinite(amount) || std::fabs(amount) > largestAmount) {
            problem(Field::Total,
                    "The amounts of " + doc.invoice_number + " are too large for an e-invoice.");
            return;
        }
    }
    for (const auto& line : invoice.lines)
        invoice.line_total += line.amount;
    for (const auto& entry : invoice.allowances_charges)
        (entry.charge ? invoice.charge_total : invoice.allowance_total) += entry.amount;
    invoice.tax_exclusive = invoice.line_total - invoice.allowance_total + invoice.charge_total;
    for (const auto& tax : invoice.taxes)
        invoice.tax_total += tax.tax;
    invoice.tax_inclusive = invoice.tax_exclusive + invoice.tax_total;
    // The stored total was summed before rounding; the cent or two between the rounded parts
    // and the rounded total is the rounding amount, so that the file asks for what the
    // printed document asks for.
    const Cents total = toCents(doc.total_amount);
    // A subtotal of 10.024 with 1.60384 tax is stored as 11.62784. The parts round to 1002 + 160 =
    // 1162 cents, the total to 1163, so the rounding amount is 1.
    invoice.rounding = total - invoice.tax_inclusive;
    if (total < 0)
        problem(Field::Total, "The total of " + doc.invoice_number +
                                  " is below zero: an e-invoice asks for a payment, so "
                                  "issue a credit note instead.");
    // An amount given in the options goes before the document's status; without one, a document
    // marked Paid counts as settled in full.
    if (options_.paid_amount && std::isfinite(*options_.paid_amount))
        invoice.paid = toCents(*options_.paid_amount);
    else if (doc.status == "Paid")
        invoice.paid = total;
    // This comes to the stored total less what was paid: 1162 - 1000 + 1 leaves 163 cents, and a
    // document paid in full leaves 0.
    invoice.payable = invoice.tax_inclusive - invoice.paid + invoice.rounding;
}

// An IBAN is preferred to the plain account number, and the BIC is passed on just with an IBAN.
// With neither, the invoice carries no account, which is a problem for an XRechnung alone.
void InvoiceComposer::composePayment(Invoice& invoice) {
    const SellerDetails& seller = source_.seller;
    const std::string iban = withoutSpaces(seller.iban);
    const std::string account = trimmed(seller.account_number);
    if (!iban.empty() || !account.empty()) {
        Invoice::PaymentAccount payment;
        payment.account_id = iban.empty() ? account : iban;
        payment.iban = !iban.empty();
        payment.bic = iban.empty() ? "" : withoutSpaces(seller.bic);
        payment.means_text = trimmed(seller.bank_name);
        invoice.account = payment;
    } else if (xrechnung()) {
        problem(Field::BankAccount,
                "An XRechnung (an invoice with a buyer reference) needs your bank account: the "
                "IBAN, or the account number and the bank's name. Fill in \"IBAN\" or "
                "\"Account Number\" " +
                    std::string(companySettings) + ".");
    }
}

} // namespace corvanta::einvoice
