<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>Windows Store</source>
        <translation>Магазин Windows</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Настольное приложение</translation>
    </message>
    <message>
        <source>System Information</source>
        <translation>Сведения о системе</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;ОК</translation>
    </message>
</context>
<context>
    <name>CAddDenom</name>
    <message>
        <source>New Denomination</source>
        <translation>Новый номинал</translation>
    </message>
    <message>
        <source>&amp;Rare amount</source>
        <translation>&amp;Редкий номинал</translation>
    </message>
    <message>
        <source>Na&amp;me:</source>
        <translation>&amp;Название:</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Тип:</translation>
    </message>
    <message>
        <source>&amp;Value:</source>
        <translation>До&amp;стоинство:</translation>
    </message>
    <message>
        <source>&amp;ADD</source>
        <translation>&amp;ДОБАВИТЬ</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Отмена</translation>
    </message>
</context>
<context>
    <name>CDelayedOp</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CIEPrintDlg</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>Print &amp;Preview</source>
        <translation>&amp;Предварительный просмотр</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Закрыть</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>Zoom &amp;In	Ctrl++</source>
        <translation>&amp;Увеличить	Ctrl++</translation>
    </message>
    <message>
        <source>Zoom &amp;Out	Ctrl+-</source>
        <translation>У&amp;меньшить	Ctrl+-</translation>
    </message>
    <message>
        <source>&amp;Reset Zoom	Ctrl+0</source>
        <translation>&amp;Обычный масштаб	Ctrl+0</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Печать</translation>
    </message>
    <message>
        <source>&amp;Copy	Ctrl+C</source>
        <translation>&amp;Копировать	Ctrl+C</translation>
    </message>
</context>
</TS>
