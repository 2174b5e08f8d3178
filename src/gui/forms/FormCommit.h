// Handing a record form's image on: new kinds add it, the others replace the shown record.
#pragma once

union RecordImage;
class myModelessDialog;

void CommitRecordImage(myModelessDialog& dialog, const RecordImage& image);

class myFrame;
// The VAT-rate list shown gets the built-in rates a form has just made.
void ReloadVatRatesShown(myFrame& frame);
