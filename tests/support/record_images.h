// Zeroed record images with the fields most tests set; a caller fills in the rest. Transactions
// come from TransactionImage() in the model.
#pragma once

#include "core/model/records.h"

#include <cstdint>

namespace record_images {

inline RecordImage Account(const char* name, int32_t accountType = 0) {
    RecordImage image{};
    image.account.type = REC_ACCOUNT;
    SetField(image.account.Name, name);
    image.account.AccountType = accountType;
    return image;
}

inline RecordImage Category(const char* name, int32_t categoryType = 0,
                            const char* defaultVatRate = "") {
    RecordImage image{};
    image.category.type = REC_CATEGORY;
    SetField(image.category.Name, name);
    image.category.CategoryType = categoryType;
    SetField(image.category.DefaultVatRate, defaultVatRate);
    return image;
}

inline RecordImage Payee(const char* name, const char* defaultCategory = "") {
    RecordImage image{};
    image.payee.type = REC_PAYEE;
    SetField(image.payee.Name, name);
    SetField(image.payee.DefaultCategory, defaultCategory);
    return image;
}

inline RecordImage VatRate(const char* order, const char* displayAs, double percentage) {
    RecordImage image{};
    image.vatRate.type = REC_VATRATE;
    SetField(image.vatRate.Order, order);
    SetField(image.vatRate.DisplayAs, displayAs);
    image.vatRate.Percentage = percentage;
    return image;
}

inline RecordImage Regular(int32_t lastExecuted, const char* account, const char* payee,
                           const char* category, const char* comment, int32_t amountType,
                           double gross, const char* vatRate = "") {
    RecordImage image{};
    RegularTransactionRecord& r = image.regular;
    r.type = REC_REGULAR;
    r.last_executed = lastExecuted;
    SetField(r.account, account);
    SetField(r.payee, payee);
    SetField(r.category, category);
    SetField(r.Comment, comment);
    r.AmountType = amountType;
    r.GrossAmount = gross;
    SetField(r.VatRate, vatRate);
    return image;
}

} // namespace record_images
