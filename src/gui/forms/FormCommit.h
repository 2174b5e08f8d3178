// Handing a record form's image on: new kinds add it, the others replace the shown record.
#pragma once

union RecordImage;
class myModelessDialog;

void CommitRecordImage(myModelessDialog& dialog, const RecordImage& image);

class myFrame;
// Books without VAT rates get the built-in ones, and the VAT-rate list shown shows them.
void EnsureVatRatesShown(myFrame& frame);
