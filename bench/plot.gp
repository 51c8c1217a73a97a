# The reply latencies of one benchmark run as cumulative curves, one per
# responder: gnuplot -e "dir='DIR'" plot.gp reads DIR/NAME.cdf (latency in
# microseconds, fraction answered by then) and writes DIR/latency.png.
set terminal pngcairo size 900,500 font ",10"
set output dir.'/latency.png'
set title 'BOOTP reply latency, one request at a time'
set logscale x
set xlabel 'microseconds from request to reply (log scale)'
set ylabel 'fraction of requests answered'
set yrange [0:1]
set key bottom right
set grid
plot for [name in 'floor dnsmasq kelvory kelvory.exe'] dir.'/'.name.'.cdf' using 1:2 with lines lw 2 title name
