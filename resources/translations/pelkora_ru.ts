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
    <name>CDatabaseExchangeDlg</name>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Обзор...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>&amp;Path:</source>
        <translation>П&amp;уть:</translation>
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
    <name>CExportDlg</name>
    <message>
        <source>Export Database</source>
        <translation>Экспорт базы данных</translation>
    </message>
    <message>
        <source>E&amp;mail entire database</source>
        <translation>Отправить &amp;всю базу данных по электронной почте</translation>
    </message>
    <message>
        <source>&amp;Save entire database to a file</source>
        <translation>Сохранить всю базу данных в &amp;файл</translation>
    </message>
    <message>
        <source>Encr&amp;ypt exported database with a password:</source>
        <translation>&amp;Зашифровать экспортируемую базу данных паролем:</translation>
    </message>
    <message>
        <source>Make sure to memorize the password. Password recovery is not available!</source>
        <translation>Обязательно запомните пароль: восстановить его будет невозможно!</translation>
    </message>
    <message>
        <source>&amp;EXPORT</source>
        <translation>&amp;ЭКСПОРТ</translation>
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
<context>
    <name>CImportDlg</name>
    <message>
        <source>Import Database</source>
        <translation>Импорт базы данных</translation>
    </message>
    <message>
        <source>Import a blan&amp;k database</source>
        <translation>Импортировать пустую &amp;базу данных</translation>
    </message>
    <message>
        <source>&amp;Import entire database from a file</source>
        <translation>Импортировать всю базу данных из &amp;файла</translation>
    </message>
    <message>
        <source>Confirm&amp;ation:</source>
        <translation>По&amp;дтверждение:</translation>
    </message>
    <message>
        <source>Type &quot;%1&quot; to confirm</source>
        <translation>Для подтверждения введите &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>Па&amp;роль:</translation>
    </message>
    <message>
        <source>Importing will override your current database. Make sure to &lt;a&gt;export it&lt;/a&gt; first!</source>
        <translation>Импорт заменит вашу текущую базу данных. Сначала обязательно &lt;a&gt;экспортируйте её&lt;/a&gt;!</translation>
    </message>
    <message>
        <source>I&amp;MPORT</source>
        <translation>&amp;ИМПОРТ</translation>
    </message>
</context>
<context>
    <name>CPrevCashCountSel</name>
    <message>
        <source>Cash drawer &amp;amount:</source>
        <translation>Сумма в &amp;кассе:</translation>
    </message>
    <message>
        <source>Total co&amp;unted:</source>
        <translation>&amp;Всего подсчитано:</translation>
    </message>
    <message>
        <source>&amp;Petty cash:</source>
        <translation>&amp;Мелкие расходы:</translation>
    </message>
    <message>
        <source>Di&amp;fference:</source>
        <translation>&amp;Разница:</translation>
    </message>
    <message>
        <source>Select Previous Cash Counts</source>
        <translation>Выбор предыдущих подсчётов</translation>
    </message>
    <message>
        <source>&amp;More Options</source>
        <translation>&amp;Дополнительные параметры</translation>
    </message>
    <message>
        <source>&amp;Range:</source>
        <translation>&amp;Период:</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;С:</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>П&amp;о:</translation>
    </message>
    <message>
        <source>Counted b&amp;y:</source>
        <translation>Подсчита&amp;л:</translation>
    </message>
    <message>
        <source>Incl&amp;ude:</source>
        <translation>Включ&amp;ить:</translation>
    </message>
    <message>
        <source>Display &amp;denomination names instead of amounts</source>
        <translation>Показывать на&amp;звания номиналов вместо сумм</translation>
    </message>
    <message>
        <source>Display currency &amp;symbols</source>
        <translation>Показывать символы в&amp;алюты</translation>
    </message>
    <message>
        <source>Add co&amp;in vs banknote distinction</source>
        <translation>Различать монеты и &amp;банкноты</translation>
    </message>
    <message>
        <source>Pr&amp;esent As:</source>
        <translation>Пр&amp;едставить как:</translation>
    </message>
    <message>
        <source>Open file for &amp;viewing</source>
        <translation>О&amp;ткрыть файл для просмотра</translation>
    </message>
    <message>
        <source>Present counts from the &amp;latest to the oldest</source>
        <translation>Показывать подсчёты от &amp;новых к старым</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
</TS>
