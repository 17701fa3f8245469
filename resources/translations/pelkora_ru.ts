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
        <translation>Настольная версия</translation>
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
        <translation>Для подтверждения введите «%1»</translation>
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
    <name>CPelkoraDlg</name>
    <message>
        <source>P&amp;etty Cash</source>
        <translation>&amp;Мелкие расходы</translation>
    </message>
    <message>
        <source>C&amp;ash Drawer Amt:</source>
        <translation>Сумма в &amp;кассе:</translation>
    </message>
    <message>
        <source>&amp;Total Counted:</source>
        <translation>Вс&amp;его подсчитано:</translation>
    </message>
    <message>
        <source>&amp;Petty Cash:</source>
        <translation>Мелкие &amp;расходы:</translation>
    </message>
    <message>
        <source>Di&amp;fference:</source>
        <translation>Ра&amp;зница:</translation>
    </message>
    <message>
        <source>Counted B&amp;y:</source>
        <translation>Подс&amp;читал:</translation>
    </message>
    <message>
        <source>&amp;DONE</source>
        <translation>&amp;ГОТОВО</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Clear Cash Count...	Ctrl+Backspace</source>
        <translation>&amp;Очистить подсчёт...	Ctrl+Backspace</translation>
    </message>
    <message>
        <source>Restore &amp;Last Cash Count...	Ctrl+R</source>
        <translation>&amp;Восстановить последний подсчёт...	Ctrl+R</translation>
    </message>
    <message>
        <source>&amp;Import Database...</source>
        <translation>&amp;Импорт базы данных...</translation>
    </message>
    <message>
        <source>&amp;Export Database...</source>
        <translation>&amp;Экспорт базы данных...</translation>
    </message>
    <message>
        <source>&amp;Done	Ctrl+Enter</source>
        <translation>&amp;Готово	Ctrl+Enter</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>Вы&amp;ход</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>&amp;Add Petty Cash Item...	Ctrl+N</source>
        <translation>&amp;Добавить статью мелких расходов...	Ctrl+N</translation>
    </message>
    <message>
        <source>&amp;Remove Selected Petty Cash Items...</source>
        <translation>&amp;Удалить выбранные статьи мелких расходов...</translation>
    </message>
    <message>
        <source>Edit &amp;Currency Format...</source>
        <translation>Изменить &amp;формат валюты...</translation>
    </message>
    <message>
        <source>&amp;Preferences...	Ctrl+K</source>
        <translation>&amp;Настройки...	Ctrl+K</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>Currency by &amp;Country</source>
        <translation>&amp;Валюта по стране</translation>
    </message>
    <message>
        <source>Hide &amp;Rare Denominations</source>
        <translation>&amp;Скрыть редкие номиналы</translation>
    </message>
    <message>
        <source>&amp;Expand Petty Cash List</source>
        <translation>&amp;Развернуть список мелких расходов</translation>
    </message>
    <message>
        <source>&amp;Reports</source>
        <translation>&amp;Отчёты</translation>
    </message>
    <message>
        <source>Cash Counting &amp;Report...	Ctrl+P</source>
        <translation>&amp;Отчёт о подсчёте наличных...	Ctrl+P</translation>
    </message>
    <message>
        <source>Previous Cash &amp;Counts...	Ctrl+Shift+P</source>
        <translation>&amp;Предыдущие подсчёты...	Ctrl+Shift+P</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>Online &amp;Manual...	F1</source>
        <translation>&amp;Руководство в Интернете...	F1</translation>
    </message>
    <message>
        <source>&amp;Video Tutorial	Alt+F1</source>
        <translation>&amp;Видеоурок	Alt+F1</translation>
    </message>
    <message>
        <source>Check For U&amp;pdates...</source>
        <translation>&amp;Проверить обновления...</translation>
    </message>
    <message>
        <source>Ho&amp;w To Uninstall...</source>
        <translation>Как у&amp;далить программу...</translation>
    </message>
    <message>
        <source>Frequently Asked &amp;Questions...</source>
        <translation>&amp;Частые вопросы...</translation>
    </message>
    <message>
        <source>Bu&amp;g Reports</source>
        <translation>&amp;Сообщения об ошибках</translation>
    </message>
    <message>
        <source>Report a &amp;Bug...</source>
        <translation>&amp;Сообщить об ошибке...</translation>
    </message>
    <message>
        <source>&amp;Open Event Log</source>
        <translation>&amp;Открыть журнал событий</translation>
    </message>
    <message>
        <source>&amp;Export Event Log...</source>
        <translation>&amp;Выгрузить журнал событий...</translation>
    </message>
    <message>
        <source>&amp;User Feedback...</source>
        <translation>Оставить о&amp;тзыв...</translation>
    </message>
    <message>
        <source>Request A&amp;ccessibility Improvement...</source>
        <translation>&amp;Запросить улучшение специальных возможностей...</translation>
    </message>
    <message>
        <source>Suggest An &amp;Improvement...</source>
        <translation>Предложить &amp;улучшение...</translation>
    </message>
    <message>
        <source>&amp;About Pelkora...</source>
        <translation>&amp;О программе Pelkora...</translation>
    </message>
    <message>
        <source>&amp;Edit Columns...</source>
        <translation>&amp;Настроить столбцы...</translation>
    </message>
    <message>
        <source>&amp;Reset to Defaults</source>
        <translation>&amp;Сбросить к значениям по умолчанию</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Изменить...</translation>
    </message>
    <message>
        <source>&amp;Add Petty Cash Item...</source>
        <translation>&amp;Добавить статью мелких расходов...</translation>
    </message>
    <message>
        <source>&amp;Remove...</source>
        <translation>&amp;Удалить...</translation>
    </message>
    <message>
        <source>&amp;Select All</source>
        <translation>&amp;Выделить все</translation>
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
        <translation>Показывать на&amp;звания номиналов вместо достоинства</translation>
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
<context>
    <name>CSettingsAdvanced</name>
    <message>
        <source>Advanced</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Diagnotic Event Log</source>
        <translation>Журнал событий для диагностики</translation>
    </message>
    <message>
        <source>&amp;Export no more than</source>
        <translation>Выгружать &amp;не более</translation>
    </message>
    <message>
        <source>&amp;Include when exporting:</source>
        <translation>&amp;Включать при выгрузке:</translation>
    </message>
    <message>
        <source>last entries</source>
        <translation>последних записей</translation>
    </message>
    <message>
        <source>Password Strength</source>
        <translation>Надёжность пароля</translation>
    </message>
    <message>
        <source>PBKDF2 iterations for user &amp;password when encrypting database exports:</source>
        <translation>Число итераций PBKDF2 для &amp;пароля при шифровании экспорта базы данных:</translation>
    </message>
    <message>
        <source>CSV Files</source>
        <translation>Файлы CSV</translation>
    </message>
    <message>
        <source>Add delimiter &amp;hint in the beginning of CSV file</source>
        <translation>&amp;Добавлять в начало файла CSV подсказку о разделителе</translation>
    </message>
    <message>
        <source>Allow &amp;new-lines in CSV file cells</source>
        <translation>Разрешить переносы &amp;строк в ячейках файлов CSV</translation>
    </message>
    <message>
        <source>File encoding for creating CSV &amp;files:</source>
        <translation>&amp;Кодировка создаваемых файлов CSV:</translation>
    </message>
    <message>
        <source>CSV file cell &amp;delimiter:</source>
        <translation>&amp;Разделитель ячеек в файлах CSV:</translation>
    </message>
</context>
<context>
    <name>CSettingsDenoms</name>
    <message>
        <source>Denominations</source>
        <translation>Номиналы</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;format&quot;&gt;Edit Currency &lt;u&gt;F&lt;/u&gt;ormat&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;format&quot;&gt;Изменить &lt;u&gt;ф&lt;/u&gt;ормат валюты&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Selected Denomination</source>
        <translation>Выбранный номинал</translation>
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
        <translation>&amp;Достоинство:</translation>
    </message>
    <message>
        <source>(Rare denominations can be hidden during the cash count.)</source>
        <translation>(Редкие номиналы можно скрыть во время подсчёта.)</translation>
    </message>
    <message>
        <source>If you find inconsistencies in your country&apos;s currency, please correct them here and &lt;a href=&quot;share&quot;&gt;&lt;u&gt;s&lt;/u&gt;hare with us&lt;/a&gt;.</source>
        <translation>Если вы нашли неточности в валюте своей страны, исправьте их здесь и &lt;a href=&quot;share&quot;&gt;&lt;u&gt;п&lt;/u&gt;оделитесь с нами&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>&amp;Country:</source>
        <translation>&amp;Страна:</translation>
    </message>
    <message>
        <source>Left Column:</source>
        <translation>Левая колонка:</translation>
    </message>
    <message>
        <source>Right Column:</source>
        <translation>Правая колонка:</translation>
    </message>
    <message>
        <source>&amp;Add Denomination...</source>
        <translation>&amp;Добавить номинал...</translation>
    </message>
    <message>
        <source>&amp;Remove Denomination</source>
        <translation>&amp;Удалить номинал</translation>
    </message>
    <message>
        <source>&amp;Reset All Denominations...</source>
        <translation>&amp;Сбросить все номиналы...</translation>
    </message>
    <message>
        <source>Edit Currency &amp;Format...</source>
        <translation>Изменить &amp;формат валюты...</translation>
    </message>
    <message>
        <source>&amp;Copy Currency Format</source>
        <translation>&amp;Копировать формат валюты</translation>
    </message>
    <message>
        <source>Send Currency Format To &amp;Developers...</source>
        <translation>Отправить формат валюты &amp;разработчикам...</translation>
    </message>
</context>
<context>
    <name>CSettingsDenomsEditFormat</name>
    <message>
        <source>Examples:</source>
        <translation>Примеры:</translation>
    </message>
    <message>
        <source>Currency &amp;symbol:</source>
        <translation>&amp;Символ валюты:</translation>
    </message>
    <message>
        <source>Dec&amp;imal symbol:</source>
        <translation>&amp;Десятичный разделитель:</translation>
    </message>
    <message>
        <source>&amp;Grouping symbol for thousands:</source>
        <translation>Разделитель &amp;групп разрядов:</translation>
    </message>
    <message>
        <source>Number of &amp;fractional digits:</source>
        <translation>&amp;Число знаков после запятой:</translation>
    </message>
    <message>
        <source>Sm&amp;allest available denomination:</source>
        <translation>&amp;Наименьший доступный номинал:</translation>
    </message>
    <message>
        <source>&amp;Positive currency format:</source>
        <translation>Формат &amp;положительной суммы:</translation>
    </message>
    <message>
        <source>&amp;Negative currency format:</source>
        <translation>&amp;Формат отрицательной суммы:</translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation>По &amp;умолчанию</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>О&amp;К</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Отмена</translation>
    </message>
</context>
<context>
    <name>CSettingsGeneral</name>
    <message>
        <source>Close &amp;application after showing a report when &apos;Done&apos; button is pressed</source>
        <translation>Закрывать &amp;программу после показа отчёта при нажатии кнопки «Готово»</translation>
    </message>
    <message>
        <source>Restore cash count on start-up if &apos;&amp;Done&apos; wasn&apos;t clicked before</source>
        <translation>Восстанавливать подсчёт при запуске, если в прошлый раз не была нажата кнопка «&amp;Готово»</translation>
    </message>
    <message>
        <source>Remember last &apos;Counted &amp;By&apos; user name</source>
        <translation>Запоминать последнее &amp;имя в поле «Подсчитал»</translation>
    </message>
    <message>
        <source>&apos;Return&apos; key works as the &apos;&amp;Tab&apos; key in the cash count fields to navigate to the next field</source>
        <translation>Клавиша «Ввод» в полях подсчёта работает как клавиша &amp;табуляции: переход к следующему полю</translation>
    </message>
    <message>
        <source>&amp;Skip rare denominations when using keyboard navigation through the cash count fields</source>
        <translation>Пропускать редкие &amp;номиналы при переходе по полям подсчёта с клавиатуры</translation>
    </message>
    <message>
        <source>Automaticall&amp;y print &apos;Cash Counting Report&apos; when &apos;Done&apos; is clicked</source>
        <translation>&amp;Автоматически печатать «Отчёт о подсчёте наличных» при нажатии кнопки «Готово»</translation>
    </message>
    <message>
        <source>Automatically pop &amp;up Print dialog when displaying pages for printing</source>
        <translation>Автоматически открывать &amp;окно печати при показе страниц для печати</translation>
    </message>
    <message>
        <source>Open &apos;&amp;Previous Cash Counts&apos; selection window with &apos;More options&apos; displayed</source>
        <translation>Открывать окно «Предыдущие подсчёты» с &amp;развёрнутыми дополнительными параметрами</translation>
    </message>
    <message>
        <source>Allow multi-row headers in CS&amp;V files</source>
        <translation>Разрешить многострочные &amp;заголовки в файлах CSV</translation>
    </message>
    <message>
        <source>Close &apos;Previous Cash Counts&apos; &amp;window after report is generated</source>
        <translation>Закрывать окно «Предыдущие подсчёты» после &amp;создания отчёта</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>When &apos;Done&apos; is c&amp;licked and there&apos;s no &apos;Counted By&apos; name:</source>
        <translation>&amp;Если нажата кнопка «Готово», а имя в поле «Подсчитал» не указано:</translation>
    </message>
    <message>
        <source>Limit cash count &amp;fields to:</source>
        <translation>Ограничить поля подсчёта &amp;до:</translation>
    </message>
    <message>
        <source>digits</source>
        <translation>цифр</translation>
    </message>
    <message>
        <source>&amp;Maximum number of stored cash counts in history:</source>
        <translation>&amp;Максимальное число подсчётов в истории:</translation>
    </message>
    <message>
        <source>&amp;Open reports in:</source>
        <translation>Открывать отчёты &amp;в:</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>База данных</translation>
    </message>
    <message>
        <source>&amp;Compact Database</source>
        <translation>Сжать &amp;базу данных</translation>
    </message>
    <message>
        <source>Defragments the database file to make it smaller and faster to use.</source>
        <translation>Дефрагментирует файл базы данных, чтобы он стал меньше и работал быстрее.</translation>
    </message>
</context>
<context>
    <name>CSettingsPage</name>
    <message>
        <source>&amp;Reset to Defaults</source>
        <translation>По &amp;умолчанию</translation>
    </message>
</context>
<context>
    <name>CSettingsPettyCash</name>
    <message>
        <source>Petty Cash</source>
        <translation>Мелкие расходы</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Столбцы</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Вверх</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>В&amp;низ</translation>
    </message>
    <message>
        <source>Current:</source>
        <translation>Текущие:</translation>
    </message>
    <message>
        <source>Removed:</source>
        <translation>Удалённые:</translation>
    </message>
</context>
<context>
    <name>CSettingsSheet</name>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>ErrorText</name>
    <message>
        <source>The operation completed successfully.</source>
        <translation>Операция успешно завершена.</translation>
    </message>
    <message>
        <source>Incorrect function.</source>
        <translation>Неверная функция.</translation>
    </message>
    <message>
        <source>The system cannot find the file specified.</source>
        <translation>Не удаётся найти указанный файл.</translation>
    </message>
    <message>
        <source>The system cannot find the path specified.</source>
        <translation>Системе не удаётся найти указанный путь.</translation>
    </message>
    <message>
        <source>The system cannot open the file.</source>
        <translation>Системе не удаётся открыть файл.</translation>
    </message>
    <message>
        <source>Access is denied.</source>
        <translation>Отказано в доступе.</translation>
    </message>
    <message>
        <source>The handle is invalid.</source>
        <translation>Неверный дескриптор.</translation>
    </message>
    <message>
        <source>Not enough memory resources are available to process this command.</source>
        <translation>Недостаточно памяти для обработки команды.</translation>
    </message>
    <message>
        <source>An attempt was made to load a program with an incorrect format.</source>
        <translation>Попытка загрузить программу, имеющую неверный формат.</translation>
    </message>
    <message>
        <source>The data is invalid.</source>
        <translation>Недопустимые данные.</translation>
    </message>
    <message>
        <source>Not enough memory resources are available to complete this operation.</source>
        <translation>Недостаточно памяти для завершения операции.</translation>
    </message>
    <message>
        <source>The system cannot move the file to a different disk drive.</source>
        <translation>Системе не удаётся переместить файл на другой диск.</translation>
    </message>
    <message>
        <source>The device is not ready.</source>
        <translation>Устройство не готово.</translation>
    </message>
    <message>
        <source>Data error (cyclic redundancy check).</source>
        <translation>Ошибка в данных (CRC).</translation>
    </message>
    <message>
        <source>The system cannot write to the specified device.</source>
        <translation>Системе не удаётся произвести запись на указанное устройство.</translation>
    </message>
    <message>
        <source>The system cannot read from the specified device.</source>
        <translation>Системе не удаётся произвести чтение с указанного устройства.</translation>
    </message>
    <message>
        <source>A device attached to the system is not functioning.</source>
        <translation>Присоединённое к системе устройство не работает.</translation>
    </message>
    <message>
        <source>The process cannot access the file because it is being used by another process.</source>
        <translation>Процесс не может получить доступ к файлу, так как этот файл занят другим процессом.</translation>
    </message>
    <message>
        <source>The process cannot access the file because another process has locked a portion of the file.</source>
        <translation>Процесс не может получить доступ к файлу, так как часть этого файла заблокирована другим процессом.</translation>
    </message>
    <message>
        <source>Reached the end of the file.</source>
        <translation>Достигнут конец файла.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>Диск заполнен.</translation>
    </message>
    <message>
        <source>The request is not supported.</source>
        <translation>Запрос не поддерживается.</translation>
    </message>
    <message>
        <source>The file exists.</source>
        <translation>Файл существует.</translation>
    </message>
    <message>
        <source>The directory or file cannot be created.</source>
        <translation>Не удаётся создать файл или папку.</translation>
    </message>
    <message>
        <source>The parameter is incorrect.</source>
        <translation>Параметр задан неверно.</translation>
    </message>
    <message>
        <source>The pipe has been ended.</source>
        <translation>Канал был закрыт.</translation>
    </message>
    <message>
        <source>The file name is too long.</source>
        <translation>Слишком длинное имя файла.</translation>
    </message>
    <message>
        <source>There is not enough space on the disk.</source>
        <translation>Недостаточно места на диске.</translation>
    </message>
    <message>
        <source>The data area passed to a system call is too small.</source>
        <translation>Область данных, переданная системному вызову, слишком мала.</translation>
    </message>
    <message>
        <source>The filename, directory name, or volume label syntax is incorrect.</source>
        <translation>Синтаксическая ошибка в имени файла, имени папки или метке тома.</translation>
    </message>
    <message>
        <source>The directory is not empty.</source>
        <translation>Папка не пуста.</translation>
    </message>
    <message>
        <source>The specified path is invalid.</source>
        <translation>Указан недопустимый путь.</translation>
    </message>
    <message>
        <source>The requested resource is in use.</source>
        <translation>Запрашиваемый ресурс занят.</translation>
    </message>
    <message>
        <source>The operating system cannot run this file.</source>
        <translation>Операционной системе не удаётся запустить этот файл.</translation>
    </message>
    <message>
        <source>Cannot create a file when that file already exists.</source>
        <translation>Невозможно создать файл, так как он уже существует.</translation>
    </message>
    <message>
        <source>The system could not find the environment option that was entered.</source>
        <translation>Системе не удаётся найти указанный параметр среды.</translation>
    </message>
    <message>
        <source>The filename or extension is too long.</source>
        <translation>Слишком длинное имя файла или расширение.</translation>
    </message>
    <message>
        <source>The pipe is being closed.</source>
        <translation>Идёт закрытие канала.</translation>
    </message>
    <message>
        <source>More data is available.</source>
        <translation>Имеются дополнительные данные.</translation>
    </message>
    <message>
        <source>The wait operation timed out.</source>
        <translation>Истекло время ожидания.</translation>
    </message>
    <message>
        <source>No more data is available.</source>
        <translation>Больше данных нет.</translation>
    </message>
    <message>
        <source>Attempt to access invalid address.</source>
        <translation>Попытка обращения к недопустимому адресу.</translation>
    </message>
    <message>
        <source>Arithmetic result exceeded 32 bits.</source>
        <translation>Результат арифметической операции превысил 32 разряда.</translation>
    </message>
    <message>
        <source>No application is associated with the specified file for this operation.</source>
        <translation>Для выполнения этой операции с указанным файлом не назначено приложение.</translation>
    </message>
    <message>
        <source>Element not found.</source>
        <translation>Элемент не найден.</translation>
    </message>
    <message>
        <source>The operation was canceled by the user.</source>
        <translation>Операция отменена пользователем.</translation>
    </message>
    <message>
        <source>The request was aborted.</source>
        <translation>Запрос прерван.</translation>
    </message>
    <message>
        <source>Some mapping between account names and security IDs was not done.</source>
        <translation>Сопоставление некоторых имён учётных записей и идентификаторов безопасности не выполнено.</translation>
    </message>
    <message>
        <source>No encryption key is available. A well-known encryption key was returned.</source>
        <translation>Ключ шифрования недоступен. Возвращён общеизвестный ключ шифрования.</translation>
    </message>
    <message>
        <source>Indicates two revision levels are incompatible.</source>
        <translation>Два уровня редакции несовместимы.</translation>
    </message>
    <message>
        <source>The cryptographic operation failed.</source>
        <translation>Криптографическая операция не удалась.</translation>
    </message>
    <message>
        <source>Invalid window handle.</source>
        <translation>Неверный дескриптор окна.</translation>
    </message>
    <message>
        <source>This operation returned because the timeout period expired.</source>
        <translation>Операция завершена из-за истечения времени ожидания.</translation>
    </message>
    <message>
        <source>Data of this type is not supported.</source>
        <translation>Данные этого типа не поддерживаются.</translation>
    </message>
    <message>
        <source>The specified image file did not contain a resource section.</source>
        <translation>Указанный файл образа не содержит раздела ресурсов.</translation>
    </message>
    <message>
        <source>The library, drive, or media pool is empty.</source>
        <translation>Библиотека, дисковод или пул носителей пусты.</translation>
    </message>
    <message>
        <source>The group or resource is not in the correct state to perform the requested operation.</source>
        <translation>Группа или ресурс находятся в состоянии, в котором запрошенная операция невозможна.</translation>
    </message>
</context>
</TS>
