#include "gui/forms/OtherForms.h"

void DoTransactionForm(myModelessDialog&, RecordNode*, int32_t) {}
void DoRegularTxForm(myModelessDialog&, RecordNode*, int32_t) {}
