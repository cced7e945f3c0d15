import { describeFormatters, useTimeZone } from './formatters.cases';

useTimeZone('Indian/Antananarivo');
describeFormatters('Indian/Antananarivo');
